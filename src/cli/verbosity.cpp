/*
 * Turns the Verbosity flags into what a command says on standard error: one-line steps under
 * --verbose, a stream for notices before long steps, and a progress callback for make that says
 * each step once as it starts. DownloadPasswordSource names where the download password comes from
 * without ever saying the password.
 */
#include "verbosity.h"

#include "base/visible_text.h"
#include "packing/container.h"

#include <optional>

namespace kvr::cli {

void SayStep(std::ostream& err, const Verbosity& verbosity, std::string_view command,
             const std::string& text) {
    if (verbosity.verbose)
        err << "zdc " << command << ": " << VisibleText(text) << '\n';
}

std::ostream* LongStepNotices(std::ostream& err, const Verbosity& verbosity) {
    if (verbosity.verbose || (verbosity.terminal && !verbosity.quiet))
        return &err;
    return nullptr;
}

ProgressFn StepsOfMake(std::ostream& err, const Verbosity& verbosity, std::string_view command,
                       const std::string& target) {
    // Without --verbose an empty ProgressFn is returned and no step lines are built.
    if (!verbosity.verbose)
        return {};
    // err is captured by reference and must outlive the returned function; verbosity, command and
    // target are copied, so the caller's strings may go away.
    return [&err, verbosity, command = std::string(command), target,
            said = std::optional<ProgressStep>()](ProgressStep step, double) mutable {
        // The callback may be called many times within one step; remembering the last step said
        // keeps it to one line per step, and a step not in the switch is recorded but not said.
        if (said == step)
            return true;
        said = step;
        switch (step) {
        case ProgressStep::ReadingInputs:
            SayStep(err, verbosity, command, "reading the inputs and building the inner stream");
            break;
        case ProgressStep::Packing:
            SayStep(err, verbosity, command,
                    "packing the inner stream with " + DownloadPasswordSource());
            break;
        case ProgressStep::Writing:
            SayStep(err, verbosity, command, "writing " + target);
            break;
        default:
            break;
        }
        return true;
    };
}

std::string DownloadPasswordSource() {
    return DownloadPasswordFromEnvironment() ? "the download password from $ZDC_PASSWORD"
                                             : "the built-in download password";
}

} // namespace kvr::cli
