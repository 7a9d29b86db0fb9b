// zdc pack and unpack: the container on raw bytes and the packed input files the
// designer reads.

#include "cli_fixtures.h"
#include "dlfile/file_io.h"
#include "packing/unpacker.h"
#include "zdc_process.h"

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

struct PackMode {
    const char* name;
    std::vector<std::string> flags;
};

class PackRoundTrip : public ::testing::TestWithParam<PackMode> {};

// Packs 5000 pattern bytes, unpacks the result with the same mode flags and expects the original
// bytes back. The flags go after the positional arguments and -o, so each mode also checks that
// options are accepted in that position.
TEST_P(PackRoundTrip, UnpackGivesBackTheBytes) {
    TempDir root;
    const Bytes data = PatternBytes(5000, 7);
    WriteFile(root / "in.bin", data);
    std::vector<std::string> pack{"pack", (root / "in.bin").string(), "-o",
                                  (root / "packed").string()};
    std::vector<std::string> unpack{"unpack", (root / "packed").string(), "-o",
                                    (root / "out.bin").string()};
    // Both commands get the same flags, so unpack reads the file the way pack wrote it. The
    // NoPassword mode, for example, adds --no-password to each.
    pack.insert(pack.end(), GetParam().flags.begin(), GetParam().flags.end());
    unpack.insert(unpack.end(), GetParam().flags.begin(), GetParam().flags.end());
    const ZdcRun packed = RunZdc(pack);
    // ASSERT stops the case here and prints zdc's standard error, so a failed pack is never
    // followed by an unpack of a missing file.
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    const ZdcRun unpacked = RunZdc(unpack);
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    EXPECT_EQ(ReadBytes(root / "out.bin"), data);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PackRoundTrip,
    ::testing::Values(PackMode{"Password", {}}, PackMode{"NoPassword", {"--no-password"}},
                      PackMode{"InputFile", {"--input-file"}},
                      PackMode{"InputFileNoPassword", {"--input-file", "--no-password"}}),
    [](const auto& param) { return std::string(param.param.name); });

// Reads the packed file through the library (ReadFileVariant, then Unpack) rather than zdc unpack.
// That is how the core reads a packed input. With a password the container must open with
// DownloadPassword(); with --no-password it must open with an empty password.
TEST(Pack, InputFileIsWhatTheCoreReadsAsAPackedInput) {
    TempDir root;
    const Bytes data = PatternBytes(300, 3);
    WriteFile(root / "os.raw", data);
    // Both passes write the same output name, so the second pack overwrites the first file before
    // it is read.
    for (const bool withPassword : {true, false}) {
        std::vector<std::string> args{"pack", (root / "os.raw").string(), "-o",
                                      (root / "QCO302107.ZOS").string(), "--input-file"};
        if (!withPassword)
            args.push_back("--no-password");
        ASSERT_EQ(RunZdc(args).exitCode, 0);
        auto container = ReadFileVariant(root / "QCO302107.ZOS");
        ASSERT_TRUE(container.ok()) << container.error().message;
        auto unpacked =
            withPassword ? Unpack(*container, DownloadPassword()) : Unpack(*container, "");
        ASSERT_TRUE(unpacked.ok()) << unpacked.error().message;
        EXPECT_EQ(*unpacked, data);
    }
}

// The test requires two packs of the same 1000 bytes to give identical files, so nothing that
// varies between runs may enter the output.
TEST(Pack, TwoPacksAreByteIdentical) {
    TempDir root;
    WriteFile(root / "in.bin", PatternBytes(1000, 1));
    for (const char* out : {"a", "b"})
        ASSERT_EQ(
            RunZdc({"pack", (root / "in.bin").string(), "-o", (root / out).string()}).exitCode, 0);
    EXPECT_EQ(ReadBytes(root / "a"), ReadBytes(root / "b"));
}

// Every refusal must exit 2, print exactly one line on standard error and leave no file at the
// output path. The cases are: a file that was never packed; a password-sealed file read with
// --no-password; a file not packed as an input file read with --input-file; and packing a file
// that does not exist.
TEST(Unpack, RefusalsWriteNothing) {
    TempDir root;
    WriteFile(root / "in.bin", PatternBytes(100, 2));
    ASSERT_EQ(
        RunZdc({"pack", (root / "in.bin").string(), "-o", (root / "sealed").string()}).exitCode, 0);
    WriteFile(root / "raw", std::string_view("raw bytes, not packed"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case kCases[] = {
        {"NotPacked", {"unpack", (root / "raw").string(), "-o", (root / "out").string()}},
        {"SealedWithoutPassword",
         {"unpack", (root / "sealed").string(), "-o", (root / "out").string(), "--no-password"}},
        {"NotAnInputFile",
         {"unpack", (root / "sealed").string(), "-o", (root / "out").string(), "--input-file"}},
        {"MissingInput", {"pack", (root / "absent").string(), "-o", (root / "out").string()}},
    };
    for (const Case& c : kCases) {
        const ZdcRun run = RunZdc(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_EQ(run.ErrLines().size(), 1u) << c.name << ": " << run.err;
        // All cases share the output path "out". A file left behind by an earlier case would
        // therefore also fail every later one.
        EXPECT_FALSE(fs::exists(root / "out")) << c.name;
    }
}

} // namespace
} // namespace kvr::test
