#pragma once
// "--help" and "--version": answered on standard output before any window opens.

#include <ostream>

namespace kvr {

// True when the command line is exactly one of them and the answer has been printed;
// the program then ends with exit code 0. Any other command line is the designer's own.
bool AnswerInfoOption(int argc, const char* const* argv, std::ostream& out);

} // namespace kvr
