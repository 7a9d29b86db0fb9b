// Each family's MISC_* folder comes from the first data folder that holds one; what a make
// takes from it, and what it lacks, as both programs tell the user.

#include "dlfile/design_inputs.h"
#include "dlfile/misc_folder.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_writer.h"
#include "project/plc_family.h"
#include "support/fixtures.h"
#include "support/whole_stream.h"

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

// Turns file contents back into text, so a test can compare them with the "data/name" strings that
// Misc writes.
std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Fixture that builds data folders under a fresh temporary root, and designs of a chosen family.
class MiscFolders : public ::testing::Test {
protected:
    // data/folderName holding each named file, its contents naming the data folder.
    fs::path Misc(std::string_view data,
                  std::vector<std::string> names = {"FONTS.ZFT", "PANEL.ZPT", "LIST.ZIL"},
                  std::string_view folderName = "MISC_Q870") {
        const fs::path folder = root / data / folderName;
        fs::create_directories(folder);
        // Each file holds its data folder and name, so a test can tell which folder a made stream
        // drew it from.
        for (const std::string& name : names)
            WriteFile(folder / name, std::string(data) + "/" + name);
        return folder;
    }

    // Keeps the order given, and that order is the search order: the first folder holding the
    // family's folder wins.
    DataFolders Folders(std::initializer_list<std::string_view> names) const {
        std::vector<fs::path> folders;
        for (std::string_view name : names)
            folders.push_back(root / name);
        return DataFolders(std::move(folders));
    }

    static clsProject Design(std::int32_t family) {
        clsProject project;
        project.SetPlcType(family);
        return project;
    }

    TempDir root;
};

TEST_F(MiscFolders, FirstDataFolderHoldingTheFamilysFolderGivesEveryFile) {
    // "missing" does not exist and "user" holds only MISC_Q455, so the search must pass over both
    // and reach "installed" before "beside".
    Misc("user", {"FONTS.ZFT"}, "MISC_Q455"); // another family's folder does not count
    const fs::path installed = Misc("installed");
    Misc("beside");

    const clsProject design = Design(ePT_Q870);
    const DataFolders folders = Folders({"missing", "user", "installed", "beside"});
    const MiscFiles found = FindMiscFiles(ePT_Q870, folders, "");
    EXPECT_EQ(found.folder, installed);
    EXPECT_EQ(found.names.fonts, "FONTS.ZFT");

    // Building and decoding the whole stream shows that each of the three kinds comes from
    // "installed" and not from "beside".
    Result<WholeStream> built = BuildWholeStream(design, folders);
    ASSERT_TRUE(built) << built.error().message;
    clsProject opened;
    ASSERT_TRUE(test::DecodeWholeStream(opened, built->stream));
    EXPECT_EQ(Text(opened.ZptData()), "installed/PANEL.ZPT");
    EXPECT_EQ(Text(opened.FontsData()), "installed/FONTS.ZFT");
    EXPECT_EQ(Text(opened.ZilData()), "installed/LIST.ZIL");

    // The make's inputs are the same files, so nothing is ever written over them.
    std::vector<fs::path> inputs;
    // The inputs are exactly the three files, in the order fonts, ZPT, ZIL, given as full paths
    // into "installed".
    for (const CommandInput& input : DesignInputFiles(design, folders))
        inputs.push_back(input.path);
    EXPECT_EQ(inputs, (std::vector<fs::path>{installed / "FONTS.ZFT", installed / "PANEL.ZPT",
                                             installed / "LIST.ZIL"}));
}

TEST_F(MiscFolders, AnEarlierFolderWinsEvenWithFewerFilesAndOneFolderMeansThatFolderOnly) {
    // "user" holds just LIST.ZIL, yet it is chosen over the complete "installed" folder; the gaps
    // are not filled from later folders.
    const fs::path user = Misc("user", {"LIST.ZIL"});
    Misc("installed");
    const MiscFilesOfMake files =
        FindMiscFilesOfMake(Design(ePT_Q870), Folders({"user", "installed"}));
    EXPECT_EQ(files.folder, user);
    ASSERT_EQ(files.parts.size(), 3u);
    // Parts come in the order fonts, ZPT, ZIL, so the note names the first two as missing and
    // lists the patterns the folder lacked.
    EXPECT_EQ(files.parts[0].source, MiscSource::Missing);
    EXPECT_EQ(files.parts[1].source, MiscSource::Missing);
    EXPECT_EQ(files.parts[2].source, MiscSource::Folder);
    EXPECT_EQ(files.parts[2].name, "LIST.ZIL");
    EXPECT_EQ(MissingMiscNote(files), "made without the family's fonts and ZPT files: " +
                                          user.string() + " holds no *.zft or *.zpt file");

    // A folder named alone (zdc's --program-dir) is the only place looked in.
    const MiscFilesOfMake named =
        FindMiscFilesOfMake(Design(ePT_Q870), DataFolders(root / "elsewhere"));
    // "elsewhere" is never created. With a single folder the search stops there and leaves folder
    // empty, and the note names the absent MISC_Q870 folder instead of file patterns.
    EXPECT_TRUE(named.folder.empty());
    EXPECT_EQ(MissingMiscNote(named), "made without the family's fonts, ZPT and ZIL files: " +
                                          (root / "elsewhere").string() +
                                          " holds no MISC_Q870 folder");
}

// One case for the missing-files note: parts counts the kinds the family takes from its folder,
// and missing says whether a note is expected.
struct NoteCase {
    const char* what;
    std::int32_t family;
    bool heldByDesign; // the design holds the contents, as one opened from a file does
    std::size_t parts; // kinds the family takes from the folder
    bool missing;
};

// Joins the fixture with a parameter, so each case gets its own temporary root and the same
// helpers.
class MissingMisc : public MiscFolders, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(MissingMisc, IsToldOnlyWhenNeitherAFolderNorTheDesignGivesAFile) {
    const NoteCase& c = GetParam();
    clsProject design = Design(c.family);
    // Contents already held by the design count as given, so the LB44 case lacks nothing even
    // though no folder exists.
    if (c.heldByDesign) {
        design.SetFontsData(Bytes(8, 1));
        design.SetZptData(Bytes(8, 2));
        design.SetZilData(Bytes(8, 3));
    }
    // Neither "user" nor "installed" is created here, so every kind taken from a folder lacks a
    // source unless the design holds it.
    const MiscFilesOfMake files = FindMiscFilesOfMake(design, Folders({"user", "installed"}));
    EXPECT_EQ(files.parts.size(), c.parts);
    EXPECT_EQ(files.AnyMissing(), c.missing);
    const std::string note = MissingMiscNote(files);
    // The note is empty exactly when nothing is missing; families that take no parts, such as
    // NXF_RM15 and Q6XX, get none.
    EXPECT_EQ(note.empty(), !c.missing) << note;
    // With two folders the note names both, joined by "and", after the family's folder name.
    if (c.missing) {
        EXPECT_NE(note.find("no data folder holds " + std::string(files.folderName) +
                            " (looked in " + (root / "user").string() + " and " +
                            (root / "installed").string() + ")"),
                  std::string::npos)
            << note;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MiscFolders, MissingMisc,
    ::testing::Values(NoteCase{"Q870_takes_three", ePT_Q870, false, 3, true},
                      NoteCase{"Q315_takes_its_ZIL_file", ePT_Q315, false, 1, true},
                      NoteCase{"NXF_RM15_takes_none", ePT_NXF_RM15, false, 0, false},
                      NoteCase{"classic_family_has_no_folder", ePT_Q6XX, false, 0, false},
                      NoteCase{"design_opened_from_a_file", ePT_LB44, true, 3, false}),
    [](const auto& param) { return std::string(param.param.what); });

} // namespace
} // namespace kvr::test
