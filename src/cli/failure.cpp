#include "commands.h"

#include "base/visible_text.h"

namespace kvr::cli {

int Fail(std::ostream& err, const std::string& command, const std::string& message, int code) {
    // Each of the message's lines is a fault of its own; whatever else it carries from a
    // file, a name or a path is shown visibly, so the terminal sees plain lines.
    std::size_t start = 0;
    while (start <= message.size()) {
        std::size_t end = message.find('\n', start);
        if (end == std::string::npos)
            end = message.size();
        if (end > start || message.empty())
            err << "zdc " << command << ": "
                << VisibleText(std::string_view(message).substr(start, end - start)) << '\n';
        start = end + 1;
    }
    return code;
}

std::string UsageHint(const std::string& command) {
    return "Run 'zdc " + command + " --help' for usage.";
}

int FailUsage(std::ostream& err, const std::string& command, const std::string& message) {
    return Fail(err, command, message + ". " + UsageHint(command), kExitBad);
}

} // namespace kvr::cli
