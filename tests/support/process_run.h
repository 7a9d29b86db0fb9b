#pragma once
// Runs a program as a separate process, as scripts do, with an environment of the test's
// own.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace kvr::test {

// Longer than any run of a working program takes, sanitizers included.
inline constexpr std::chrono::seconds kHangLimit{120};

struct ProcessRun {
    int exitCode = -1;
    bool timedOut = false; // killed after its time limit
    std::string out;
    std::string err;
    // Lines of standard error (without their line ends).
    std::vector<std::string> ErrLines() const;
};

// argv[0] is the program's path. env: the run's own NAME=VALUE entries. Apart from the
// host's PATH, locale, temporary folder and sanitizer settings they are the whole
// environment: a variable the test does not give (ZDC_PASSWORD among them) is unset,
// whatever the suite was started with.
ProcessRun RunProcess(const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& env = {},
                      std::chrono::seconds limit = kHangLimit);

// Runs a shell command line, in the same environment as RunProcess without entries of its
// own; for pipelines such as "zdc info --json f | jq ...".
ProcessRun RunShell(const std::string& commandLine);

} // namespace kvr::test
