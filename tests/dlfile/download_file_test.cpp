/*
 * Tests MakeDownloadFile and OpenDownloadFile end to end, on designs built by test::MakeFullDesign
 * in a temporary folder. A made file is checked against the whole stream built separately, checked
 * to be the same byte for byte across runs, and checked to leave the design unchanged while
 * returning what it resolved. When an input gives nothing, a tap or progress callback refuses, or
 * the write fails, nothing new is written and an old target is kept. Opening must rebuild the
 * design, refuse missing, empty, garbage and undecodable files with a code and the file's path,
 * and report Unpacking progress that can cancel the open.
 */
#include "dlfile/download_file.h"

#include "dlfile/file_io.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "support/fixtures.h"
#include "support/whole_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kvr {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// On a read failure this records a non-fatal failure and returns empty bytes, so the comparison
// that follows fails instead of dereferencing an error.
Bytes FileBytes(const fs::path& path) {
    auto bytes = ReadWholeFile(path);
    EXPECT_TRUE(bytes) << bytes.error().message;
    return bytes ? *bytes : Bytes{};
}

// The names are sorted so a listing can be compared with a fixed vector. Tests use it to show that
// no temporary or extra file is left in a folder.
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

    // A copy of the design taken before the make, compared afterwards to show the make did not
    // write into it.
    const clsProject before = d.project;
    auto made = MakeDownloadFile(d.project, d.programDir, target);
    ASSERT_TRUE(made) << made.error().message;
    auto unpacked = test::ReadWholeStream(target);
    ASSERT_TRUE(unpacked) << unpacked.error().message;
    auto built = test::BuildWholeStream(d.project, d.programDir);
    ASSERT_TRUE(built) << built.error().message;
    // The stream unpacked from the file must equal the stream built from the same design and
    // program folder, and streamLength must give its size.
    EXPECT_EQ(*unpacked, built->stream);
    EXPECT_EQ(made->streamLength, unpacked->size());
    // The make only reads the design: what it resolved comes back to the caller.
    EXPECT_EQ(d.project.FontsFileName, before.FontsFileName);
    EXPECT_EQ(d.project.FileHeader(), before.FileHeader());
    EXPECT_EQ(made->resolved.fontsName, "Fonts_A.ZFT");
    // The resolved header must match the first bytes of the unpacked stream.
    EXPECT_TRUE(
        std::equal(made->resolved.header.begin(), made->resolved.header.end(), unpacked->begin()));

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
    EXPECT_EQ(opened.FileHeader(), made->resolved.header);
    EXPECT_EQ(opened.FontsFileName, *made->resolved.fontsName);
}

// The stream a tap hears is the one in the file; a tap that fails stops the make before
// anything is written.
TEST(DownloadFile, TapHearsTheStreamOfTheFileAndItsErrorStopsTheMake) {
    TempDir root;
    test::FullDesign d = test::MakeFullDesign(ePT_Q870, root.path());
    const fs::path target = root / "design.zdc";
    // This fixture makes the file and returns the stream its tap heard. That stream must equal
    // what unpacking the file gives.
    auto stream = test::MakeFileAndStream(d.project, d.programDir, target);
    ASSERT_TRUE(stream) << stream.error().message;
    auto unpacked = test::ReadWholeStream(target);
    ASSERT_TRUE(unpacked) << unpacked.error().message;
    EXPECT_EQ(*stream, *unpacked);

    const fs::path refused = root / "refused.zdc";
    // With atBegin true the tap's begin fails. With atBegin false, begin succeeds and the first
    // piece fails. In both cases the tap's message must come back and no file may appear at the
    // target.
    for (const bool atBegin : {true, false}) {
        StreamTap tap;
        tap.begin = [&](std::uint64_t) -> Result<void> {
            if (atBegin)
                return MakeError(ErrorCode::OutOfMemory, "no room for the stream");
            return {};
        };
        tap.piece = [](ByteView) -> Result<void> {
            return MakeError(ErrorCode::OutOfMemory, "no room for the stream");
        };
        // The empty fourth argument sits where other tests pass a progress callback, so only the
        // tap can stop this make.
        auto made = MakeDownloadFile(d.project, d.programDir, refused, {}, tap);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error().message, "no room for the stream");
        EXPECT_FALSE(fs::exists(refused));
    }
}

TEST(DownloadFile, SameDesignGivesTheSameFileBytes) {
    TempDir root;
    test::FullDesign d = test::MakeFullDesign(ePT_Q870, root.path());
    ASSERT_TRUE(MakeDownloadFile(d.project, d.programDir, root / "a.zdc"));
    ASSERT_TRUE(MakeDownloadFile(d.project, d.programDir, root / "b.zdc"));
    // Two makes of one design must give identical files, so a file's bytes depend only on the
    // design.
    EXPECT_EQ(FileBytes(root / "a.zdc"), FileBytes(root / "b.zdc"));
}

// A named input that gives nothing must not produce a file that silently lacks it.
TEST(DownloadFile, RefusesDesignWithMissingInputAndKeepsTheOldFile) {
    TempDir root;
    test::FullDesign d = test::MakeFullDesign(ePT_Q870, root.path());
    const fs::path out = root / "out";
    const fs::path target = test::WriteFile(out / "design.zdc", "the old file");
    const std::string missingOs = (root / "inputs" / "Q87_OS_gone.ZOS").string();
    // The O/S path names a file that was never written, and the FPGA file holds the single byte
    // "x". Both faults must be reported together in one message.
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
    // The refused make leaves the old target's content and adds no file beside it.
    EXPECT_EQ(FileBytes(target), test::ToBytes("the old file"));
    EXPECT_EQ(Names(out), std::vector<std::string>{"design.zdc"});
}

// Packed inputs are opened while later inputs are read; the reports still come in the
// order of the inputs, whichever way each one failed.
TEST(DownloadFile, InputsThatGiveNothingAreReportedInTheirOrder) {
    TempDir root;
    test::FullDesign d = test::MakeFullDesign(ePT_Q870, root.path());
    // Forty pattern bytes wrapped as a file variant give a file that reads but does not open as a
    // container. The boot path does not exist, so the three inputs fail in two different ways.
    const Bytes notAContainer = MakeFileVariant(test::PatternBytes(40, 1));
    d.project.OsFileName = test::WriteFile(root / "inputs" / "QCO302107_OS.ZOS", notAContainer);
    d.project.BootFileName = (root / "inputs" / "QCB_gone.ZOS").string();
    d.project.FpgaFileName = test::WriteFile(root / "inputs" / "QCF200104_FP.ZOS", notAContainer);

    auto made = MakeDownloadFile(d.project, d.programDir, root / "out.zdc");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, ErrorCode::MissingInput);
    const std::string& message = made.error().message;
    const std::size_t os = message.find("O/S file");
    const std::size_t boot = message.find("BOOT file");
    const std::size_t fpga = message.find("Binary Library file");
    ASSERT_NE(os, std::string::npos) << message;
    ASSERT_NE(boot, std::string::npos) << message;
    ASSERT_NE(fpga, std::string::npos) << message;
    // The positions of the labels in the message must follow the order O/S, boot, FPGA.
    EXPECT_LT(os, boot) << message;
    EXPECT_LT(boot, fpga) << message;
    EXPECT_FALSE(fs::exists(root / "out.zdc"));
}

TEST(DownloadFile, WriteFailureIsReportedAndNothingIsLeft) {
    TempDir root;
    test::FullDesign d = test::MakeFullDesign(ePT_Q870, root.path());
    const auto out = root / "out";
    // The folder at the target path makes the final write fail. The kept.txt inside it shows
    // whether the make disturbed the folder.
    fs::create_directories(out / "design.zdc"); // a folder where the file should go
    test::WriteFile(out / "design.zdc" / "kept.txt", "kept");
    const std::optional<FileHeaderBytes> headerBefore = d.project.FileHeader();

    auto made = MakeDownloadFile(d.project, d.programDir, out / "design.zdc");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, ErrorCode::WriteFailed);
    // The folder in the way is as it was, no temporary file is left beside it, and the
    // design keeps the header it had.
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        left.push_back(fs::relative(entry.path(), out));
    // A recursive listing of out must show only the folder and its file. A temporary file left by
    // the make would add an entry here.
    EXPECT_EQ(left, (std::vector<fs::path>{"design.zdc", fs::path("design.zdc") / "kept.txt"}));
    EXPECT_EQ(d.project.FileHeader(), headerBefore);
}

struct BadFileCase {
    const char* name;
    const char* content; // nullptr: the file does not exist
    ErrorCode code;
    // A text the error message must contain besides the file's path.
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
    // AppFileName is set beforehand so the test can see whether the failed open wrote into the
    // design.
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
                      BadFileCase{"Empty", "", ErrorCode::EmptyFile, "empty"},
                      BadFileCase{"Garbage", "this is no download file at all",
                                  ErrorCode::BadContainer, "not a usable download file"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DownloadFile, PackedStreamThatDoesNotDecodeIsRefusedByTheReader) {
    TempDir root;
    const fs::path path = root / "design.zdc";
    // Packing pattern bytes with DownloadPassword gives a container that opens but holds no
    // decodable stream, so the refusal is BadStream, not BadContainer.
    auto packed = Pack(test::PatternBytes(100, 3), DownloadPassword());
    ASSERT_TRUE(packed);
    ASSERT_TRUE(WriteFileBytes(path, *packed));
    clsProject project;
    auto open = OpenDownloadFile(path, project);
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().code, ErrorCode::BadStream);
}

} // namespace
} // namespace kvr

namespace kvr {
namespace {

// One progress report, kept in the order it arrived.
struct Heard {
    ProgressStep step;
    double fraction;
};

// A design large enough that packing reports more than once.
test::FullDesign LargerDesign(const fs::path& root) {
    test::FullDesign d = test::MakeFullDesign(ePT_Q870, root);
    // A 6 MiB (6291456-byte) O/S replaces the fixture's, rewritten as a packed input file.
    d.os = test::PatternBytes(6u << 20, 11);
    d.project.OsFileName =
        test::MakePackedInputFile(root / "inputs" / "QCO302107_OS.ZOS", d.os, true).string();
    return d;
}

TEST(DownloadFileProgress, MakeReportsEachStepInOrderWithFractionsThatOnlyGrow) {
    TempDir root;
    test::FullDesign d = LargerDesign(root.path());
    std::vector<Heard> heard;
    auto made = MakeDownloadFile(d.project, d.programDir, root / "a.zdc",
                                 [&](ProgressStep step, double fraction) {
                                     heard.push_back({step, fraction});
                                     return true;
                                 });
    ASSERT_TRUE(made) << made.error().message;
    ASSERT_FALSE(heard.empty());
    std::size_t reading = 0, packing = 0;
    for (std::size_t i = 1; i < heard.size(); ++i) {
        const Heard& before = heard[i - 1];
        const Heard& now = heard[i];
        // Steps are compared as ints, so the order in which ProgressStep lists its values is the
        // order in which reports must arrive. Within one step, the fraction must not fall.
        EXPECT_GE(static_cast<int>(now.step), static_cast<int>(before.step)) << i;
        if (now.step == before.step) {
            EXPECT_GE(now.fraction, before.fraction) << i;
        }
    }
    for (const Heard& h : heard) {
        reading += h.step == ProgressStep::ReadingInputs;
        packing += h.step == ProgressStep::Packing;
        EXPECT_GE(h.fraction, 0.0);
        EXPECT_LE(h.fraction, 1.0);
    }
    // These counts show progress is reported during a step, not just once when the step begins.
    EXPECT_GT(reading, 2u); // input by input, not only at the step's start
    EXPECT_GT(packing, 2u); // as the stream is packed
    EXPECT_EQ(heard.back().step, ProgressStep::Writing);
    EXPECT_EQ(heard.back().fraction, 1.0);
}

struct StopCase {
    const char* name;
    ProgressStep step;
    // The count starts at 0 and includes only reports of the named step.
    int call; // which report of that step answers "stop" (0: the first)
};

class MakeStopped : public ::testing::TestWithParam<StopCase> {};

TEST_P(MakeStopped, FailsAsCancelledAndLeavesTheFileAndTheDesign) {
    TempDir root;
    test::FullDesign d = LargerDesign(root.path());
    const fs::path out = root / "out";
    const fs::path target = test::WriteFile(out / "design.zdc", "the old file");
    const std::optional<FileHeaderBytes> headerBefore = d.project.FileHeader();
    int seen = 0;
    auto made = MakeDownloadFile(d.project, d.programDir, target, [&](ProgressStep step, double) {
        // Because of the short-circuit, seen is counted only for reports of the chosen step, and
        // the callback returns false only once. For example, BetweenInputs answers stop on the
        // fourth ReadingInputs report and true to all the others.
        return step != GetParam().step || seen++ != GetParam().call;
    });
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, ErrorCode::Cancelled);
    // A cancelled make keeps the old file, leaves no other file and does not change the design's
    // header.
    EXPECT_EQ(FileBytes(target), test::ToBytes("the old file"));
    EXPECT_EQ(Names(out), std::vector<std::string>{"design.zdc"});
    EXPECT_EQ(d.project.FileHeader(), headerBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Points, MakeStopped,
    ::testing::Values(StopCase{"BeforeReading", ProgressStep::ReadingInputs, 0},
                      StopCase{"BetweenInputs", ProgressStep::ReadingInputs, 3},
                      StopCase{"WhilePacking", ProgressStep::Packing, 2},
                      StopCase{"BeforeWriting", ProgressStep::Writing, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DownloadFileProgress, OpenReportsUnpackingAndCanBeStopped) {
    TempDir root;
    test::FullDesign d = LargerDesign(root.path());
    const fs::path target = root / "a.zdc";
    ASSERT_TRUE(MakeDownloadFile(d.project, d.programDir, target));

    std::vector<Heard> heard;
    clsProject opened;
    ASSERT_TRUE(OpenDownloadFile(target, opened, [&](ProgressStep step, double fraction) {
        heard.push_back({step, fraction});
        return true;
    }));
    // At least one Unpacking report must reach the callback during a normal open.
    const auto unpacking = std::count_if(heard.begin(), heard.end(), [](const Heard& h) {
        return h.step == ProgressStep::Unpacking;
    });
    EXPECT_GE(unpacking, 1);

    clsProject kept;
    kept.AppFileName = "kept";
    auto stopped = OpenDownloadFile(
        target, kept, [](ProgressStep step, double) { return step != ProgressStep::Unpacking; });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code, ErrorCode::Cancelled);
    EXPECT_EQ(kept.AppFileName, "kept");
}

// An input whose container opens but whose data turns out damaged while it is placed in
// the stream: the make names it and writes nothing.
TEST(DownloadFile, InputDamagedInsideItsDataIsNamedAndNothingIsWritten) {
    TempDir root;
    test::FullDesign d = test::MakeFullDesign(ePT_Q315, root.path()); // O/S packed plain
    Bytes os = FileBytes(d.project.OsFileName);
    // The O/S file still opens as a container. The damage only shows while its data is read into
    // the stream.
    os[os.size() - 2] ^= 0x5A; // inside the frame's content checksum
    test::WriteFile(d.project.OsFileName, os);
    const fs::path target = root / "out.zdc";
    auto made = MakeDownloadFile(d.project, d.programDir, target);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, ErrorCode::MissingInput);
    // The failure is reported as a missing input that names the O/S file, and no output file
    // appears.
    EXPECT_NE(made.error().message.find("O/S file \"" + d.project.OsFileName +
                                        "\" contributed nothing: cannot be unpacked"),
              std::string::npos)
        << made.error().message;
    EXPECT_FALSE(fs::exists(target));
}

} // namespace
} // namespace kvr
