#include "commands.h"

#include "base/visible_text.h"

namespace kvr::cli {

int Fail(std::ostream& err, const std::string& command, const std::string& message, int code) {
    // The message's own line breaks join its parts; whatever else it carries from a file,
    // a name or a path is shown visibly, so the terminal sees one plain line.
    std::string text = message;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, "; ");
    err << "zdc " << command << ": " << VisibleText(text) << '\n';
    return code;
}

} // namespace kvr::cli
