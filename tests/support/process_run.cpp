#include "support/process_run.h"

#include "support/fixtures.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kvr::test {

namespace {

// What a run takes from the environment the suite was started in: where tools are found,
// the locale, the temporary folder and the sanitizers' settings (so that a sanitizer build
// still reports from inside the program). Nothing else reaches it: a ZDC_PASSWORD or XDG
// folder of the person running the tests would change what the program does.
bool TakenFromOutside(std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    static constexpr std::string_view kNames[] = {"PATH", "LANG", "LC_ALL", "TMPDIR"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames) ||
           name.ends_with("SAN_OPTIONS");
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ProcessRun Spawn(const std::vector<std::string>& argv,
                 const std::vector<std::pair<std::string, std::string>>& env,
                 std::chrono::seconds limit) {
    TempDir capture;
    const std::string outPath = (capture / "out").string();
    const std::string errPath = (capture / "err").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    const auto givenByTheTest = [&env](std::string_view entry) {
        return std::any_of(env.begin(), env.end(),
                           [entry](const auto& own) { return entry.starts_with(own.first + "="); });
    };
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e)
        if (TakenFromOutside(*e) && !givenByTheTest(*e))
            envStrings.emplace_back(*e);
    for (const auto& [name, value] : env)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    for (auto& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + args[0]);
    // A run that hangs fails its test instead of blocking the suite.
    int status = 0;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ProcessRun run;
    run.timedOut = timedOut;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = Slurp(outPath);
    run.err = Slurp(errPath);
    return run;
}

} // namespace

std::vector<std::string> ProcessRun::ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

ProcessRun RunProcess(const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& env,
                      std::chrono::seconds limit) {
    return Spawn(argv, env, limit);
}

ProcessRun RunShell(const std::string& commandLine) {
    return Spawn({"/bin/sh", "-c", commandLine}, {}, kHangLimit);
}

} // namespace kvr::test
