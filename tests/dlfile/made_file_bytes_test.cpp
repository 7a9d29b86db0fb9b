// The bytes a make writes are a contract with every file already made: the same design
// and password must give the same file from every version of the program. The digests
// below were recorded from files made before the make was reworked for speed.

#include "dlfile/download_file.h"
#include "dlfile/file_io.h"
#include "packing/packer.h"
#include "support/fixtures.h"
#include "support/whole_stream.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace kvr {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string Sha256Hex(ByteView bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    std::string hex;
    char two[3];
    for (unsigned char b : digest) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

// Firmware-like bytes: instruction words and tables with some noise, so that the data
// compresses as real inputs do and spans several compression jobs.
Bytes FirmwareBytes(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    std::uint32_t x = 0x9E3779B9u * (seed + 1u);
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        const std::uint8_t noise = static_cast<std::uint8_t>(x >> 24);
        out[i] =
            (noise & 3) == 0 ? noise : static_cast<std::uint8_t>("MOV R1,#4;JSR 0x3F;"[i % 19]);
    }
    return out;
}

// Makes paths relative to a folder for the life of the object, so that the names a
// design stores do not depend on where the test's temporary folder lies.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const fs::path& dir) : old_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~ScopedCurrentDir() { fs::current_path(old_); }

private:
    fs::path old_;
};

// Clears $ZDC_PASSWORD for the life of the object.
class NoPasswordVariable {
public:
    NoPasswordVariable() {
        if (const char* old = std::getenv("ZDC_PASSWORD"))
            old_ = old;
        ::unsetenv("ZDC_PASSWORD");
    }
    ~NoPasswordVariable() {
        if (old_)
            ::setenv("ZDC_PASSWORD", old_->c_str(), 1);
    }

private:
    std::optional<std::string> old_;
};

// An enhanced-family design whose inputs are sizeMiB large in all, with relative names.
clsProject LargeDesign(std::size_t sizeMiB) {
    const std::size_t mib = 1u << 20;
    fs::create_directories("inputs");
    fs::create_directories("program/MISC_Q870");
    test::EnhancedImage image;
    image.programLength = static_cast<std::uint32_t>(sizeMiB * mib / 8);
    image.uploadLength = 4096;
    image.dataTablesLength = 512;
    Bytes app = test::MakeEnhancedAppImage(image);
    test::WriteFile("inputs/PROGRAM1.QDF", app);
    test::MakePackedInputFile("inputs/QCO302107_OS.ZOS", FirmwareBytes(sizeMiB * mib / 2, 1), true);
    test::MakePackedInputFile("inputs/QCB102003_BT.ZOS", FirmwareBytes(sizeMiB * mib / 8, 2), true);
    test::MakePackedInputFile("inputs/QCF200104_FP.ZOS", FirmwareBytes(sizeMiB * mib / 4, 3), true);
    test::WriteFile("program/MISC_Q870/Fonts_A.zft", FirmwareBytes(70000, 4));
    test::WriteFile("program/MISC_Q870/panel.zpt", FirmwareBytes(30000, 5));
    test::WriteFile("program/MISC_Q870/list.zil", FirmwareBytes(9000, 6));

    clsProject p;
    p.SetPlcType(ePT_Q870);
    p.AppFileName = "inputs/PROGRAM1.QDF";
    p.OsFileName = "inputs/QCO302107_OS.ZOS";
    p.BootFileName = "inputs/QCB102003_BT.ZOS";
    p.FpgaFileName = "inputs/QCF200104_FP.ZOS";
    p.WithUpload = true;
    p.WithDataTables = false; // the application is cut
    p.SyncRTC = true;
    p.AfterDownloadPlcOp = 2;
    p.LetAllowedPlcIds(Bytes{0x78, 0x56, 0x34, 0x12});
    return p;
}

struct MadeFileCase {
    const char* name;
    std::size_t sizeMiB;
    const char* streamSha256;
    const char* fileSha256;
};

class MadeFileBytes : public ::testing::TestWithParam<MadeFileCase> {};

TEST_P(MadeFileBytes, AreThoseOfEarlierVersions) {
    NoPasswordVariable defaultPassword; // the digests hold for the built-in password
    TempDir root;
    ScopedCurrentDir here(root.path());
    clsProject p = LargeDesign(GetParam().sizeMiB);
    auto made = MakeDownloadFile(p, std::filesystem::path("program"), "out.ZDC");
    ASSERT_TRUE(made) << made.error().message;
    auto file = ReadWholeFile("out.ZDC");
    ASSERT_TRUE(file);
    auto stream = test::ReadWholeStream("out.ZDC");
    ASSERT_TRUE(stream) << stream.error().message;
    EXPECT_EQ(made->streamLength, stream->size());
    EXPECT_EQ(Sha256Hex(*stream), GetParam().streamSha256);
    EXPECT_EQ(Sha256Hex(*file), GetParam().fileSha256);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, MadeFileBytes,
    ::testing::Values(
        MadeFileCase{"Small", 1, "b1f3e91ba04cb8a3ce9b49addba6ac997b60b3043f88a21b3c04fd10f2f635cb",
                     "03b7405f201f43c90523269592d7cb756e5aeb23f22641ddb92ab1e2e1e6e416"},
        MadeFileCase{"SeveralJobs", 12,
                     "002e37814ca106204c2c5bf06ddd6ef5567a3b7398272b6669ca8506d3410e72",
                     "4595456216c643c5b88fc5f9cec799f062f132b6f7020194f4a23df35e3df7aa"}),
    [](const auto& p) { return std::string(p.param.name); });

struct PackedCase {
    const char* name;
    std::size_t size;
    bool sealed;
    const char* sha256;
};

class PackedBytes : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedBytes, AreThoseOfEarlierVersions) {
    const Bytes data = FirmwareBytes(GetParam().size, 9);
    auto packed = Pack(data, GetParam().sealed ? "TestPassword" : "");
    ASSERT_TRUE(packed);
    EXPECT_EQ(Sha256Hex(*packed), GetParam().sha256);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, PackedBytes,
    ::testing::Values(
        PackedCase{"Empty", 0, true,
                   "f96e3c05bebcaaa2f5bbe07b442edeeee0e2a7d1524166ea2ccabf95556581a5"},
        PackedCase{"PlainSeveralJobs", 9u << 20, false,
                   "c050167371c0a0579fde4e7cab587e492448784879e6e91fefc3c133b2601682"},
        PackedCase{"SealedSeveralJobs", 9u << 20, true,
                   "d8721fce58dec3318911051eb6dfb9155b009815a46ebe91a5019a4b519c559c"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace kvr
