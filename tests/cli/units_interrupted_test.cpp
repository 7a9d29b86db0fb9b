// A batch stopped part way: a signal removes its hidden folder at once; a batch killed
// outright leaves it, and the next batch into the same folder removes it unless a live
// batch holds it.

#include "units_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFileText(const fs::path& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// zdc running in the background, its standard error kept in a file.
class RunningZdc {
public:
    RunningZdc(const std::vector<std::string>& args, const fs::path& errFile) {
        std::vector<std::string> argv = {ZdcPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (auto& a : argv)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    RunningZdc(const RunningZdc&) = delete;
    RunningZdc& operator=(const RunningZdc&) = delete;
    ~RunningZdc() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    bool Started() const { return pid_ > 0; }
    bool Exited() {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = status;
        }
        return pid_ <= 0;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // The wait status once it has ended.
    int Wait() {
        if (pid_ > 0 && ::waitpid(pid_, &status_, 0) == pid_)
            pid_ = -1;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

class UnitsInterrupted : public UnitsFixture {
protected:
    // A table long enough that the batch is still at work when the test stops it.
    void ManyUnits() {
        std::string table = "unit,id\n";
        for (int i = 1; i <= 2000; ++i)
            table += "unit" + std::to_string(i) + "," + std::to_string(i) + "\n";
        WriteFile(units, table);
    }

    // Starts the batch and waits until it is making units in its hidden folder.
    fs::path StartedBatch(RunningZdc& zdc) {
        EXPECT_TRUE(zdc.Started());
        const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
        while (std::chrono::steady_clock::now() < deadline && !zdc.Exited()) {
            for (const fs::path& folder : StagingFolders()) {
                std::error_code ec;
                if (fs::exists(folder / "unit2.ZDC", ec))
                    return folder;
            }
            std::this_thread::sleep_for(5ms);
        }
        ADD_FAILURE() << "the batch ended or never started making units";
        return {};
    }

    fs::path errFile = root / "err.txt";
};

// SIGHUP (a closed terminal), SIGINT (Ctrl-C), SIGTERM (a job runner's stop): the units in
// flight finish, the folder goes, zdc says why and fails.
TEST_F(UnitsInterrupted, EachStopSignalRemovesTheHalfMadeFolder) {
    ManyUnits();
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        RunningZdc zdc(BatchArgs({"--jobs", "1", "--quiet"}), errFile);
        const fs::path staging = StartedBatch(zdc);
        ASSERT_FALSE(staging.empty());
        zdc.Signal(signal);
        const int status = zdc.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by zdc";
        EXPECT_EQ(WEXITSTATUS(status), 2);
        const std::string err = ReadFileText(errFile);
        EXPECT_NE(err.find("stopped at the user's request; nothing was written to " + out.string()),
                  std::string::npos)
            << err;
        ExpectNothingWritten();
    }
}

// Under nohup (or as a background job) the hangup is ignored from the start: the batch
// goes on and is made whole.
TEST_F(UnitsInterrupted, AnIgnoredHangupLetsTheBatchFinish) {
    ManyUnits();
    struct sigaction ignore {};
    struct sigaction saved {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &saved);
    RunningZdc zdc(BatchArgs({"--jobs", "1", "--quiet"}), errFile);
    ::sigaction(SIGHUP, &saved, nullptr);
    ASSERT_FALSE(StartedBatch(zdc).empty());
    zdc.Signal(SIGHUP);
    const int status = zdc.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFileText(errFile);
    EXPECT_EQ(ReadJson(out / "manifest.json")["files"].size(), 2000u);
}

TEST_F(UnitsInterrupted, AKilledBatchsFolderIsRemovedByTheNextBatch) {
    ManyUnits();
    fs::path staging;
    {
        RunningZdc zdc(BatchArgs({"--jobs", "1", "--quiet"}), errFile);
        staging = StartedBatch(zdc);
        ASSERT_FALSE(staging.empty());
        zdc.Signal(SIGKILL);
        const int status = zdc.Wait();
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    ASSERT_EQ(StagingFolders(), std::vector<fs::path>{staging}) << "a kill cannot clean up";
    EXPECT_FALSE(fs::exists(out));

    WriteFile(units, kUnitTable);
    const ZdcRun run = Batch({});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.ErrLines(),
              std::vector<std::string>{"zdc make: removed the staging folder " + staging.string() +
                                       " left by an interrupted run"});
    EXPECT_TRUE(StagingFolders().empty());
    EXPECT_EQ(ReadJson(out / "manifest.json")["files"].size(), 3u);
}

// Only folders of this target's own pattern whose lock nobody holds are taken for abandoned.
TEST_F(UnitsInterrupted, AFolderHeldByALiveBatchIsLeftAlone) {
    const fs::path held = root / ".out.partial-Held01";
    const fs::path abandoned = root / ".out.partial-Gone01";
    const fs::path others[] = {root / ".out2.partial-Other1", root / ".out.partial-short",
                               root / ".out.partial-Abc1234"};
    for (const fs::path& folder : {held, abandoned})
        WriteFile(folder / "unit1.ZDC", std::string_view("half"));
    for (const fs::path& folder : others)
        fs::create_directory(folder);
    const int lock = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    const ZdcRun run = Batch({});
    ::close(lock);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.ErrLines(),
              std::vector<std::string>{"zdc make: removed the staging folder " +
                                       abandoned.string() + " left by an interrupted run"});
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(held / "unit1.ZDC"));
    for (const fs::path& folder : others)
        EXPECT_TRUE(fs::exists(folder)) << folder;
    EXPECT_TRUE(fs::exists(out / "manifest.json"));
}

} // namespace
} // namespace kvr::test
