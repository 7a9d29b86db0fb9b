/*
 * Tests the file helpers ReadWholeFile, ReadNonEmptyFile, ReadFileVariant with its writer
 * MakeFileVariant, and WriteFileBytes. FileIoTest makes a fresh folder under /tmp with mkdtemp for
 * each test and removes it afterwards. Its Put, Get and Names helpers write, read and list files
 * with plain streams, so the checks do not rely on the code under test. Read tests pin the error
 * code, and that the message names the path, for missing, empty, oversized, folder, FIFO and
 * device inputs. Write tests check replacement, direct and buffered writes, writes cut short in a
 * forked child under a file size limit, and kept permissions.
 */
#include "dlfile/file_io.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvr {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so tmpl holds the created folder's path
        // afterwards.
        char tmpl[] = "/tmp/kvr-file-io-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    // Removes the test folder and everything in it, including files left after a failed check.
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Put(const std::string& name, const Bytes& bytes) {
        const fs::path path = dir_ / name;
        // Writes without checking the stream state. A failed Put shows up in the assertions that
        // follow.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    Bytes Get(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file. A missing file gives an empty vector instead of an error.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(FileIoTest, ReadWholeFileReportsMissingAndOversizedFiles) {
    const fs::path file = Put("a.bin", {1, 2, 3});
    auto read = ReadWholeFile(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (Bytes{1, 2, 3}));

    auto missing = ReadWholeFile(dir_ / "none.bin");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
    EXPECT_NE(missing.error().message.find("none.bin"), std::string::npos);

    // A folder fails as ReadFailed, not NotFound, even though no regular file exists there.
    auto folder = ReadWholeFile(dir_);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().code, ErrorCode::ReadFailed);

    const fs::path big = dir_ / "big.bin";
    Put("big.bin", {});
    fs::resize_file(big, kMaxInputFileSize + 1); // sparse: costs no disk
    auto tooBig = ReadWholeFile(big);
    ASSERT_FALSE(tooBig);
    EXPECT_EQ(tooBig.error().code, ErrorCode::ReadFailed);
}

// Missing, empty and unreadable are three outcomes a caller tells apart.
TEST_F(FileIoTest, ReadNonEmptyFileNamesWhyItGaveNothing) {
    auto two = ReadNonEmptyFile(Put("two.bin", {4, 5}));
    ASSERT_TRUE(two) << two.error().message;
    EXPECT_EQ(*two, (Bytes{4, 5}));

    // Each path leads to a different code, and every message must contain that path.
    const struct {
        fs::path path;
        ErrorCode code;
    } kCases[] = {
        {dir_ / "none.bin", ErrorCode::NotFound},
        {Put("empty.bin", {}), ErrorCode::EmptyFile},
        {dir_, ErrorCode::ReadFailed},
    };
    for (const auto& c : kCases) {
        auto read = ReadNonEmptyFile(c.path);
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error().code, c.code) << c.path;
        EXPECT_NE(read.error().message.find(c.path.string()), std::string::npos)
            << read.error().message;
    }
}

TEST_F(FileIoTest, VariantRoundTrip) {
    const Bytes container = {10, 20, 30, 40, 50};
    const Bytes variant = MakeFileVariant(container);
    // The first 12 bytes of the variant for a 5-byte container are pinned exactly. The 5 at index
    // 4 matches the container's length.
    EXPECT_EQ(Bytes(variant.begin(), variant.begin() + 12),
              (Bytes{0x11, 0x20, 1, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
    auto read = ReadFileVariant(Put("os.bin", variant));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, container);

    // A variant of an empty container must read back as empty, not as an error.
    auto empty = ReadFileVariant(Put("empty-variant.bin", MakeFileVariant({})));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

struct BadVariantCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* mentions;
};

// Mixes the parameter into the fixture so the cases can use Put and the per-test folder.
class BadVariant : public FileIoTest, public ::testing::WithParamInterface<BadVariantCase> {};

TEST_P(BadVariant, IsRefusedNamingFileAndFault) {
    // Each case damages the variant of a 6-byte container in one place. Every case must fail as
    // BadInput, naming the file and the fault.
    Bytes variant = MakeFileVariant(Bytes{1, 2, 3, 4, 5, 6});
    GetParam().damage(variant);
    const fs::path file = Put("BOOT.bin", variant);
    auto read = ReadFileVariant(file);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, ErrorCode::BadInput);
    EXPECT_NE(read.error().message.find(file.string()), std::string::npos);
    EXPECT_NE(read.error().message.find(GetParam().mentions), std::string::npos)
        << read.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadVariant,
    ::testing::Values(BadVariantCase{"TypeWord", [](Bytes& b) { b[0] = 0x08; }, "type word"},
                      BadVariantCase{"Dimensions", [](Bytes& b) { b[2] = 2; }, "dimensions"},
                      BadVariantCase{"LowerBound", [](Bytes& b) { b[8] = 1; }, "lower bound"},
                      BadVariantCase{"CountTooLarge", [](Bytes& b) { b[4] = 7; }, "follow"},
                      BadVariantCase{"Truncated", [](Bytes& b) { b.pop_back(); }, "follow"},
                      BadVariantCase{"ShorterThanHead", [](Bytes& b) { b.resize(8); },
                                     "shorter than"}),
    [](const auto& p) { return std::string(p.param.name); });

// A FIFO without a writer (or a device) would block a plain open or read forever.
TEST_F(FileIoTest, ReadersRefuseWhatIsNotARegularFileAtOnce) {
    // Each reader is wrapped to return only its error, since every call here is expected to fail.
    const std::pair<const char*, std::function<Error(const fs::path&)>> kReaders[] = {
        {"ReadWholeFile", [](const fs::path& p) { return ReadWholeFile(p).error(); }},
        {"ReadFileVariant", [](const fs::path& p) { return ReadFileVariant(p).error(); }},
        {"ReadNonEmptyFile", [](const fs::path& p) { return ReadNonEmptyFile(p).error(); }},
    };
    for (const auto& [name, read] : kReaders) {
        // Preset to a code other than ReadFailed, so a reader that never assigns to it fails the
        // check below.
        Error error{ErrorCode::InvalidArgument, {}};
        const fs::path fifo = dir_ / (std::string(name) + ".fifo");
        // If the read did not return, the test stops and names that reader.
        ASSERT_TRUE(test::ReturnsWithoutAWriter(fifo, [&] { error = read(fifo); }))
            << name << " waited for a writer";
        EXPECT_EQ(error.code, ErrorCode::ReadFailed) << name;
        EXPECT_NE(error.message.find("FIFO"), std::string::npos) << error.message;
        EXPECT_NE(error.message.find(fifo.string()), std::string::npos) << error.message;

        // /dev/zero is a device that never ends, so it must be refused by kind before any read.
        const Error device = read("/dev/zero");
        EXPECT_NE(device.message.find("a device, not a file"), std::string::npos) << device.message;
    }
}

TEST_F(FileIoTest, ReadFileVariantOfMissingFileIsNotFound) {
    auto read = ReadFileVariant(dir_ / "none.bin");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, ErrorCode::NotFound);
}

TEST_F(FileIoTest, WriteReplacesTheTargetAndLeavesNoTemporaryFile) {
    const fs::path target = dir_ / "design.zdc";
    ASSERT_TRUE(WriteFileBytes(target, Bytes{1, 2, 3}));
    EXPECT_EQ(Get(target), (Bytes{1, 2, 3}));
    ASSERT_TRUE(WriteFileBytes(target, Bytes{9}));
    EXPECT_EQ(Get(target), Bytes{9});
    // Writing zero bytes still replaces the target, leaving an empty file.
    ASSERT_TRUE(WriteFileBytes(target, Bytes{}));
    EXPECT_TRUE(Get(target).empty());
    EXPECT_EQ(Names(), std::vector<std::string>{"design.zdc"});
}

// Bytes on a block boundary go straight to the disk in whole blocks, the last partial one
// padded and cut off again; a file system without direct writes takes them buffered.
TEST_F(FileIoTest, AlignedBytesArriveWholeWhicheverWayTheyAreWritten) {
    constexpr std::size_t kBlock = 4096;
    std::vector<fs::path> folders{dir_};
    // Files under /dev/shm take no direct writes, so each size is also written there to cover the
    // buffered way.
    if (fs::is_directory("/dev/shm")) // no direct writes there
        folders.push_back("/dev/shm");
    void* memory = nullptr;
    // posix_memalign gives memory that starts on a 4096-byte boundary, the alignment a direct
    // write needs. The unique_ptr frees it with std::free.
    ASSERT_EQ(::posix_memalign(&memory, kBlock, 5 * kBlock), 0);
    std::unique_ptr<void, decltype(&std::free)> owned(memory, &std::free);
    auto* aligned = static_cast<std::uint8_t*>(memory);
    for (std::size_t i = 0; i < 5 * kBlock; ++i)
        aligned[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    for (const fs::path& folder : folders) {
        for (const std::size_t size :
             {std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 5, 5 * kBlock}) {
            SCOPED_TRACE(folder.string() + ", " + std::to_string(size) + " bytes");
            // The process id keeps concurrent runs apart. A file under /dev/shm is outside the
            // test folder, hence the fs::remove at the end of each pass.
            const fs::path target = folder / ("kvr-aligned-" + std::to_string(::getpid()));
            const ByteView bytes(aligned, size);
            // Over a longer file: nothing of it may stay behind the new end.
            ASSERT_TRUE(WriteFileBytes(target, Bytes(6 * kBlock, 0xEE)));
            ASSERT_TRUE(WriteFileBytes(target, bytes));
            EXPECT_EQ(Get(target), Bytes(bytes.begin(), bytes.end()));
            // Not aligned: the buffered way.
            ASSERT_TRUE(WriteFileBytes(target, bytes.subspan(1, size - 1)));
            EXPECT_EQ(Get(target), Bytes(bytes.begin() + 1, bytes.end()));
            fs::remove(target);
        }
    }
}

TEST_F(FileIoTest, WriteIntoMissingFolderFailsNamingIt) {
    const fs::path target = dir_ / "no-such-folder" / "design.zdc";
    auto written = WriteFileBytes(target, Bytes{1});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, ErrorCode::WriteFailed);
    // The message must name the missing folder, and no file may appear in the test folder.
    EXPECT_NE(written.error().message.find("no-such-folder"), std::string::npos);
    EXPECT_TRUE(Names().empty());
}

// The write runs in a child process whose file size limit stops it part way, as a full disk
// would; the old file must survive whole and no temporary file may remain.
TEST_F(FileIoTest, FailedWriteKeepsTheOldFile) {
    const Bytes old = {5, 5, 5, 5};
    const fs::path target = Put("design.zdc", old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, going over the limit makes the write fail with an error instead of
        // killing the child. A 1 MiB write against a 4096-byte limit is sure to hit it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto written = WriteFileBytes(target, Bytes(1 << 20, 0xAB));
        const bool reported = !written && written.error().code == ErrorCode::WriteFailed &&
                              written.error().message.find("design.zdc") != std::string::npos;
        ::_exit(reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was not reported";
    EXPECT_EQ(Get(target), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"design.zdc"});
}

// A write killed part way (here by the file size limit's signal, as a crash would) leaves
// the old file and, where the file system offers unnamed files, nothing else.
TEST_F(FileIoTest, KilledWriteLeavesNoTemporaryFileBehind) {
    // O_TMPFILE opens an unnamed file in the folder. If the folder's file system refuses it, the
    // test is skipped.
    const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        GTEST_SKIP() << "this file system has no unnamed files";
    ::close(probe);
    const Bytes old = {7, 7};
    const fs::path target = Put("design.zdc", old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGXFSZ keeps its default action here, so going over the limit ends the child by signal.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The size limit kills the child mid-write: there is no result to look at.
        (void)WriteFileBytes(target, Bytes(1 << 20, 0xCD));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The parent requires a signal death, then checks that the old two bytes survive and that no
    // other name appears in the folder.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not cut short";
    EXPECT_EQ(Get(target), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"design.zdc"});
}

TEST_F(FileIoTest, WriteKeepsThePermissionsOfTheReplacedFile) {
    const fs::path target = Put("design.zdc", {1});
    // Sets the mode to owner read-write and group read, then requires the same mode after the
    // replacing write.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileBytes(target, Bytes{2}));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

} // namespace
} // namespace kvr
