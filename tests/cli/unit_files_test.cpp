// A unit's file holds exactly its bytes and the hash returned is theirs, however the
// length falls on the disk's blocks and wherever the bytes lie in memory.

#include "cli/unit_files.h"
#include "dlfile/content_hasher.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

Bytes ReadAll(const fs::path& path) {
    Bytes out(fs::file_size(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
        EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
        std::fclose(f);
    }
    return out;
}

TEST(UnitFiles, WritesTheBytesAndTheirHash) {
    TempDir root;
    // Memory on a block boundary (the batch's packer gives that) and one byte past it.
    constexpr std::size_t kMax = 3 * 4096 + 5;
    void* memory = nullptr;
    ASSERT_EQ(::posix_memalign(&memory, 4096, kMax + 1), 0);
    std::unique_ptr<void, decltype(&std::free)> owned(memory, &std::free);
    auto* base = static_cast<std::uint8_t*>(memory);
    const Bytes pattern = PatternBytes(kMax + 1, 9);
    std::copy(pattern.begin(), pattern.end(), base);

    int n = 0;
    for (const std::size_t offset : {std::size_t{0}, std::size_t{1}}) {
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095},
                                       std::size_t{4096}, std::size_t{4097}, kMax}) {
            SCOPED_TRACE("offset " + std::to_string(offset) + ", " + std::to_string(size) +
                         " bytes");
            const ByteView bytes(base + offset, size);
            const fs::path path = root / ("u" + std::to_string(n++) + ".ZDC");
            auto sha = cli::WriteUnitFile(path, bytes);
            ASSERT_TRUE(sha) << sha.error().message;
            EXPECT_EQ(*sha, kvr::Sha256Hex(bytes));
            const Bytes written = ReadAll(path);
            EXPECT_TRUE(std::equal(written.begin(), written.end(), bytes.begin(), bytes.end()));
            EXPECT_TRUE(cli::SyncUnitFile(path));
        }
    }
}

TEST(UnitFiles, NeverReplacesAFile) {
    TempDir root;
    const fs::path path = WriteFile(root / "u.ZDC", std::string_view("earlier"));
    auto sha = cli::WriteUnitFile(path, ToBytes("later"));
    ASSERT_FALSE(sha);
    EXPECT_EQ(sha.error().code, ErrorCode::WriteFailed);
    EXPECT_NE(sha.error().message.find(path.string()), std::string::npos);
    EXPECT_EQ(ReadAll(path), ToBytes("earlier"));

    auto missing = cli::SyncUnitFile(root / "absent.ZDC");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::WriteFailed);
}

// A disk that fills up part-way: the file size limit stands in for it.
TEST(UnitFiles, AWriteFailingPartWayIsReported) {
    TempDir root;
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 3 * 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    void* memory = nullptr;
    ASSERT_EQ(::posix_memalign(&memory, 4096, 5 * 4096), 0);
    std::unique_ptr<void, decltype(&std::free)> owned(memory, &std::free);
    const Bytes pattern = PatternBytes(5 * 4096, 4);
    std::copy(pattern.begin(), pattern.end(), static_cast<std::uint8_t*>(memory));
    // On a block boundary (straight to the disk) and one byte past it (the page cache).
    auto direct =
        cli::WriteUnitFile(root / "b.ZDC", ByteView(static_cast<std::uint8_t*>(memory), 5 * 4096));
    auto cached = cli::WriteUnitFile(
        root / "c.ZDC", ByteView(static_cast<std::uint8_t*>(memory) + 1, 5 * 4096 - 1));

    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    for (const auto* result : {&direct, &cached}) {
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error().code, ErrorCode::WriteFailed);
        EXPECT_NE(result->error().message.find("File too large"), std::string::npos)
            << result->error().message;
    }
}

} // namespace
} // namespace kvr::test
