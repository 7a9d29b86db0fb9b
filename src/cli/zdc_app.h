#pragma once
// zdc's command line: parses the arguments and runs one command.

#include <ostream>

namespace kvr::cli {

// Returns the exit code. Help and the version go to out; usage errors, as one line, to err.
int RunZdc(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace kvr::cli
