// A unit's file holds exactly its bytes and the hash returned is theirs, however the
// length falls on the disk's blocks and wherever the bytes lie in memory.

#include "cli/sha256.h"
#include "cli/unit_files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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
            EXPECT_EQ(*sha, cli::Sha256Hex(bytes));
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

} // namespace
} // namespace kvr::test
