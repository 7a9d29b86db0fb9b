#pragma once
// How much a zdc command says besides its answer: --quiet and --verbose, the same on every
// command. Errors are always said.

#include "dlfile/progress.h"

#include <ostream>
#include <string>
#include <string_view>

namespace kvr::cli {

struct Verbosity {
    bool quiet = false;    // nothing on success but what the command is asked for
    bool verbose = false;  // each step on standard error
    bool terminal = false; // standard error is a terminal: long steps are announced
};

// "zdc <command>: <text>" on err when verbose; the text shown visibly, as one line.
void SayStep(std::ostream& err, const Verbosity& verbosity, std::string_view command,
             const std::string& text);

// Where to announce a step that takes long (seconds, a lot of memory): err when verbose, or
// when err is a terminal and the command is not quiet; else nowhere.
std::ostream* LongStepNotices(std::ostream& err, const Verbosity& verbosity);

// A make's progress said as steps: one line as each step starts.
ProgressFn StepsOfMake(std::ostream& err, const Verbosity& verbosity, std::string_view command,
                       const std::string& target);

// Which download password is used, for a verbose step; the password itself is never said.
std::string DownloadPasswordSource();

} // namespace kvr::cli
