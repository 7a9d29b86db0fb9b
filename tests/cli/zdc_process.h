#pragma once
// Runs the built zdc as a separate process, as scripts do.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace kvr::test {

// Longer than any run of a working zdc takes, sanitizers included.
inline constexpr std::chrono::seconds kHangLimit{120};

struct ZdcRun {
    int exitCode = -1;
    bool timedOut = false; // killed after its time limit
    std::string out;
    std::string err;
    // Lines of standard error (without their line ends).
    std::vector<std::string> ErrLines() const;
};

// env: the run's own NAME=VALUE entries. Apart from the host's PATH, locale, temporary
// folder and sanitizer settings they are the whole environment: a variable the test does
// not give (ZDC_PASSWORD among them) is unset, whatever the suite was started with.
ZdcRun RunZdc(const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& env = {},
              std::chrono::seconds limit = kHangLimit);

// Runs a shell command line, in the same environment as RunZdc without entries of its own;
// for pipelines such as "zdc info --json f | jq ...".
ZdcRun RunShell(const std::string& commandLine);

// The path of the zdc binary under test.
std::string ZdcPath();

} // namespace kvr::test
