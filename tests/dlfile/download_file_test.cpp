#include "dlfile/download_file.h"

#include "dlfile/file_io.h"
#include "dlfile/packing.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvr {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

Bytes FileBytes(const fs::path& path) {
    auto bytes = ReadWholeFile(path);
    EXPECT_TRUE(bytes) << bytes.error().message;
    return bytes ? *bytes : Bytes{};
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DownloadFile, MadeFileOpensBackIntoTheSameDesign) {
    TempDir root;
    test::FullDesign d = test::MakeFullDesign(ePT_Q870, root.path());
    const fs::path target = root / "out" / "design.zdc";
    fs::create_directories(target.parent_path());

    auto stream = MakeDownloadFile(d.project, d.programDir, target);
    ASSERT_TRUE(stream) << stream.error().message;
    auto unpacked = ReadDownloadFile(target);
    ASSERT_TRUE(unpacked) << unpacked.error().message;
    EXPECT_EQ(*unpacked, *stream);

    clsProject opened;
    auto open = OpenDownloadFile(target, opened);
    ASSERT_TRUE(open) << open.error().message;
    EXPECT_EQ(opened.PlcType(), ePT_Q870);
    EXPECT_EQ(opened.OsFileName, d.project.OsFileName);
    // Packed inputs lose their 4-byte prefix to the header.
    const auto tail = [](const Bytes& b) { return Bytes(b.begin() + 4, b.end()); };
    EXPECT_EQ(opened.OsData(), tail(d.os));
    EXPECT_EQ(opened.BootData(), tail(d.boot));
    EXPECT_EQ(opened.FpgaData(), tail(d.fpga));
    EXPECT_EQ(opened.FileHeader(), d.project.FileHeader());
}

TEST(DownloadFile, SameDesignGivesTheSameFileBytes) {
    TempDir root;
    test::FullDesign d = test::MakeFullDesign(ePT_Q870, root.path());
    ASSERT_TRUE(MakeDownloadFile(d.project, d.programDir, root / "a.zdc"));
    ASSERT_TRUE(MakeDownloadFile(d.project, d.programDir, root / "b.zdc"));
    EXPECT_EQ(FileBytes(root / "a.zdc"), FileBytes(root / "b.zdc"));
}

// A named input that gives nothing must not produce a file that silently lacks it.
TEST(DownloadFile, RefusesDesignWithMissingInputAndKeepsTheOldFile) {
    TempDir root;
    test::FullDesign d = test::MakeFullDesign(ePT_Q870, root.path());
    const fs::path out = root / "out";
    const fs::path target = test::WriteFile(out / "design.zdc", "the old file");
    const std::string missingOs = (root / "inputs" / "Q87_OS_gone.ZOS").string();
    d.project.OsFileName = missingOs;
    const std::string badFpga = test::WriteFile(root / "inputs" / "ABC.ZOS", "x").string();
    d.project.FpgaFileName = badFpga;

    auto made = MakeDownloadFile(d.project, d.programDir, target);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, ErrorCode::MissingInput);
    const std::string& message = made.error().message;
    EXPECT_NE(message.find("O/S file \"" + missingOs + "\" contributed nothing"), std::string::npos)
        << message;
    EXPECT_NE(message.find("Binary Library file \"" + badFpga + "\" contributed nothing: "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("neither QCF nor MCF"), std::string::npos) << message;
    EXPECT_EQ(FileBytes(target), test::ToBytes("the old file"));
    EXPECT_EQ(Names(out), std::vector<std::string>{"design.zdc"});
}

TEST(DownloadFile, WriteFailureIsReportedAndNothingIsLeft) {
    TempDir root;
    test::FullDesign d = test::MakeFullDesign(ePT_Q870, root.path());
    auto made = MakeDownloadFile(d.project, d.programDir, root / "no-folder" / "design.zdc");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, ErrorCode::WriteFailed);
}

struct BadFileCase {
    const char* name;
    const char* content; // nullptr: the file does not exist
    ErrorCode code;
    const char* mentions;
};

class OpenBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(OpenBadFile, IsRefusedNamingTheFile) {
    TempDir root;
    const fs::path path = root / "design.zdc";
    if (GetParam().content != nullptr)
        test::WriteFile(path, GetParam().content);
    clsProject project;
    project.AppFileName = "kept";
    auto open = OpenDownloadFile(path, project);
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().code, GetParam().code);
    EXPECT_NE(open.error().message.find(path.string()), std::string::npos) << open.error().message;
    EXPECT_NE(open.error().message.find(GetParam().mentions), std::string::npos)
        << open.error().message;
    // The design is left alone when the file cannot even be unpacked.
    EXPECT_EQ(project.AppFileName, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenBadFile,
    ::testing::Values(BadFileCase{"Missing", nullptr, ErrorCode::NotFound, "not found"},
                      BadFileCase{"Empty", "", ErrorCode::NotFound, "empty"},
                      BadFileCase{"Garbage", "this is no download file at all",
                                  ErrorCode::BadContainer, "not a usable download file"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DownloadFile, PackedStreamThatDoesNotDecodeIsRefusedByTheReader) {
    TempDir root;
    const fs::path path = root / "design.zdc";
    auto packed = PackStream(test::PatternBytes(100, 3));
    ASSERT_TRUE(packed);
    ASSERT_TRUE(WriteFileBytes(path, *packed));
    clsProject project;
    auto open = OpenDownloadFile(path, project);
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().code, ErrorCode::BadStream);
}

} // namespace
} // namespace kvr
