// How far a make or an open has come.

#include "dlfile/progress.h"

namespace kvr {

// A value outside the enumerators falls out of the switch and gets the empty string.
const char* ProgressStepText(ProgressStep step) {
    switch (step) {
    case ProgressStep::ReadingInputs:
        return "Reading inputs";
    case ProgressStep::Packing:
        return "Packing";
    case ProgressStep::Writing:
        return "Writing";
    case ProgressStep::Reading:
        return "Reading the file";
    case ProgressStep::Unpacking:
        return "Unpacking";
    case ProgressStep::Decoding:
        return "Decoding";
    case ProgressStep::Signing:
        return "Signing";
    }
    return "";
}

// An empty function counts as "go on"; otherwise the callback's answer passes straight through.
bool ReportProgress(const ProgressFn& progress, ProgressStep step, double fraction) {
    return !progress || progress(step, fraction);
}

Error StoppedByTheUser() {
    return MakeError(ErrorCode::Cancelled, "Stopped at the user's request; nothing was written.");
}

} // namespace kvr
