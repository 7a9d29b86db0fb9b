// A file's names are names: what extract writes makes the same inner stream again without
// opening any file a name points at, and verify's note tells beforehand when make refuses.

#include "cli_fixtures.h"
#include "dlfile/download_file.h"
#include "dlfile/stream_layout.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "support/whole_stream.h"
#include "zdc_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Found in any stream that took a byte of the files below.
const std::string kSecret = "the-secret-bytes-0123456789-the-secret-bytes";

// A file whose header names what the test chooses. "ROOT" in a name stands for the test's
// folder; the extract goes to ROOT/a/b, so "../../x" there is ROOT/x.
struct Crafted {
    std::int32_t family = ePT_Q870;
    std::uint8_t afterDownload = 0;
    std::vector<std::pair<std::size_t, std::string>> names; // header offset, name
    std::array<Bytes, 8> sections{};
};

std::string InRoot(std::string text, const fs::path& root) {
    for (std::size_t at = text.find("ROOT"); at != std::string::npos; at = text.find("ROOT"))
        text.replace(at, 4, root.string());
    return text;
}

fs::path WriteCrafted(const Crafted& c, const fs::path& root, const fs::path& path) {
    const Bytes stream = MakeHandStream(layout::kVersionF, c.sections, {}, {}, [&](auto header) {
        header[layout::kPlcType] = static_cast<std::uint8_t>(c.family);
        header[layout::kAfterDownloadOp] = c.afterDownload;
        // A command after download needs the user's prompt, as the designer sets it.
        header[layout::kPromptFlags] = c.afterDownload != 0 ? layout::kPromptUserBit : 0;
        for (const auto& [at, name] : c.names) {
            const std::string text = InRoot(name, root);
            std::fill_n(header.begin() + static_cast<std::ptrdiff_t>(at), layout::kNameFieldSize,
                        std::uint8_t{' '}); // padded as the writer pads
            std::copy(text.begin(), text.end(), header.begin() + static_cast<std::ptrdiff_t>(at));
        }
    });
    auto packed = Pack(stream, DownloadPassword());
    if (!packed)
        throw std::runtime_error(packed.error().message);
    return WriteFile(path, *packed);
}

// The files a crafted name points at: plain text and a packed binary library input.
void PlantSecrets(const fs::path& root) {
    WriteFile(root / "secret.txt", kSecret);
    MakePackedInputFile(root / "QCF200104_FP.ZOS", ToBytes(kSecret), true);
}

json RunJson(const std::vector<std::string>& args) {
    const ZdcRun run = RunZdc(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.exitCode == 0 ? json::parse(run.out) : json::object();
}

struct NameCase {
    const char* name;
    Crafted file;
    const char* slot;       // the key the name goes under in embedded.names
    bool miscFonts = false; // the program folder's MISC folder offers a fonts file
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtractedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExtractedNames, MakeAgainWithoutOpeningThem) {
    const NameCase& c = GetParam();
    TempDir root;
    PlantSecrets(root.path());
    const fs::path program = root / "program";
    fs::create_directories(program);
    if (c.miscFonts)
        MakeMiscFolder(program, "MISC_Q870", {"a.zft"});
    const fs::path file = WriteCrafted(c.file, root.path(), root / "crafted.ZDC");
    const std::string name = InRoot(c.file.names.back().second, root.path());

    const json verified = RunJson({"verify", "--json", file.string()});
    EXPECT_EQ(verified["contents"]["note"], "");

    const fs::path dir = root / "a" / "b";
    fs::create_directories(dir.parent_path());
    const ZdcRun extract = RunZdc({"extract", file.string(), "-d", dir.string()});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    const json design = ReadJson(dir / "design.json");
    EXPECT_EQ(design["embedded"]["names"][c.slot], name) << design.dump(2);
    EXPECT_FALSE(design["files"].contains(c.slot)) << design.dump(2);

    const fs::path made = root / "made.ZDC";
    const ZdcRun make = RunZdc({"make", (dir / "design.json").string(), "-o", made.string(),
                                "--program-dir", program.string()});
    ASSERT_EQ(make.exitCode, 0) << make.err;
    auto stream = test::ReadWholeStream(made);
    ASSERT_TRUE(stream) << stream.error().message;
    EXPECT_EQ(std::search(stream->begin(), stream->end(), kSecret.begin(), kSecret.end()),
              stream->end());
    EXPECT_EQ(RunJson({"info", "--json", made.string()})["contentId"],
              RunJson({"info", "--json", file.string()})["contentId"]);
}

Bytes SomeOs() {
    return PatternBytes(40, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExtractedNames,
    ::testing::Values(
        NameCase{
            "ClassicFontsNamingAFileAbove",
            {ePT_Q6XX,
             2,
             {{layout::kOsName, "630_OS_v1_20315.ZOS"}, {layout::kFontsName, "../../secret.txt"}},
             {Bytes{}, Bytes{}, SomeOs()}},
            "fonts"},
        NameCase{"ApplicationNamingAFileAbove",
                 {ePT_Q870, 0, {{layout::kAppName, "../../secret.txt"}}, {}},
                 "application"},
        NameCase{
            "OsByAbsolutePath", {ePT_Q870, 2, {{layout::kOsName, "ROOT/secret.txt"}}, {}}, "os"},
        NameCase{"BootWithALineFeed",
                 {ePT_Q870, 2, {{layout::kBootName, "../../secret.txt\nQCB102003_BT.ZOS"}}, {}},
                 "boot"},
        NameCase{"BinaryLibraryOfTheRightKind",
                 {ePT_Q870, 2, {{layout::kFpgaName, "../../QCF200104_FP.ZOS"}}, {}},
                 "binaryLibrary"},
        // The stored name stands in place of the one the MISC folder would give.
        NameCase{"EnhancedFontsBesideAMiscFolder",
                 {ePT_Q870, 0, {{layout::kFontsName, "../../secret.txt"}}, {}},
                 "fonts",
                 true}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The note is make's own answer: a file it names a reason for is refused by make with that
// reason; a file without one is made.
struct NoteCase {
    const char* name;
    Crafted file;
    const char* says; // in the note and in make's refusal; empty: no note
};

void PrintTo(const NoteCase& c, std::ostream* os) {
    *os << c.name;
}

class MakeAgainNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(MakeAgainNote, IsWhatMakeDoes) {
    const NoteCase& c = GetParam();
    TempDir root;
    const fs::path file = WriteCrafted(c.file, root.path(), root / "crafted.ZDC");
    const std::string note = RunJson({"verify", "--json", file.string()})["contents"]["note"];

    const fs::path dir = root / "x";
    const ZdcRun extract = RunZdc({"extract", file.string(), "-d", dir.string()});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    const fs::path made = root / "made.ZDC";
    const ZdcRun make = RunZdc({"make", (dir / "design.json").string(), "-o", made.string(),
                                "--program-dir", root.path().string()});
    if (*c.says == '\0') {
        EXPECT_EQ(note, "");
        EXPECT_EQ(make.exitCode, 0) << make.err;
        return;
    }
    EXPECT_NE(note.find(c.says), std::string::npos) << note;
    EXPECT_EQ(make.exitCode, 2);
    EXPECT_NE(make.err.find(c.says), std::string::npos) << make.err;
    EXPECT_FALSE(fs::exists(made));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MakeAgainNote,
    ::testing::Values(
        NoteCase{
            "NamesOnlyAreMade", {ePT_Q870, 2, {{layout::kOsName, "QCO302107_OS.ZOS"}}, {}}, ""},
        // The designer's rules hold for a stored name as for an input.
        NoteCase{"StoredNameOfASlotTheFamilyLacks",
                 {ePT_Q6XX, 2, {{layout::kBootName, "QCB102003_BT.ZOS"}}, {}},
                 "embedded.names.boot: the Q6XX family has no boot file"},
        NoteCase{"StoredNameThatNeedsAReset",
                 {ePT_Q870, 0, {{layout::kOsName, "QCO302107_OS.ZOS"}}, {}},
                 "options.afterDownload: set options.afterDownload to \"PLC Reset\" or \"PLC "
                 "Init\""},
        // Only the build finds it: an application too short for the offsets it is cut at.
        NoteCase{"ApplicationTooShortToCut",
                 {ePT_Q870, 0, {}, {Bytes{}, PatternBytes(6, 3)}},
                 "too short"}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
} // namespace kvr::test
