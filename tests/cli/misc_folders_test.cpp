// zdc make and the families' MISC_* folders: a user's data folder is found from a build
// tree, and a make that finds none of the files its family takes says so and still makes.

#include "cli_fixtures.h"
#include "dlfile/content_hasher.h"
#include "zdc_process.h"

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs zdc make on a design that names only the Q870 family, then checks where the family's MISC
// files came from and what make says when some are absent. SectionSha reads a made file back
// through info --json and returns the sha256 of the named section, so tests can compare it with a
// hash of the file they planted. It returns "no section" when the section is missing, which never
// equals a hex hash. MiscFolders gives each test a temporary root holding that design and an
// output path. UsersDataFolder runs once for each Launch row: once with the built binary, and once
// with a copy that has a help page beside it.
std::string SectionSha(const fs::path& file, const std::string& name) {
    const ZdcRun info = RunZdc({"info", "--json", file.string()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    const json parsed = json::parse(info.out);
    for (const auto& section : parsed["sections"])
        if (section["name"] == name)
            return section["sha256"];
    return "no section";
}

class MiscFolders : public ::testing::Test {
protected:
    TempDir root;
    // The design names only the family, so make has to find the fonts, ZPT and ZIL files in the
    // MISC folders.
    fs::path design = WriteFile(root / "design.json", R"({"family": "Q870"})");
    fs::path out = root / "out.ZDC";
};

struct Launch {
    const char* what;
    bool besideHelpPage; // a copy of zdc with the help page beside it, as a build tree has
};

class UsersDataFolder : public MiscFolders, public ::testing::WithParamInterface<Launch> {};

TEST_P(UsersDataFolder, GivesTheMiscFilesWithoutProgramDir) {
    // All three kinds of file are planted in a MISC_Q870 folder under XDG_DATA_HOME, so make
    // should have nothing to warn about.
    const fs::path user = root / "user-data" / "korvadovava-rozodaze" / "MISC_Q870";
    const fs::path zpt = WriteFile(user / "PANEL.ZPT", "the user's ZPT");
    WriteFile(user / "FONTS.ZFT", "the user's fonts");
    WriteFile(user / "LIST.ZIL", "the user's ZIL");

    std::string zdc = ZdcPath();
    // When this is set, the copied binary runs instead of the built one, with the help page placed
    // in the same folder.
    if (GetParam().besideHelpPage) {
        fs::create_directories(root / "build");
        fs::copy_file(zdc, root / "build" / "zdc");
        WriteFile(root / "build" / "KorDownloadDesigner.html", "<html/>");
        zdc = (root / "build" / "zdc").string();
    }
    // Running through the shell sets the two variables for this run only. XDG_DATA_DIRS points at
    // a folder that does not exist, so no system-wide data folder can supply files. Each path is
    // single-quoted.
    const ZdcRun made = RunShell("XDG_DATA_HOME='" + (root / "user-data").string() +
                                 "' XDG_DATA_DIRS='" + (root / "nowhere").string() + "' '" + zdc +
                                 "' make '" + design.string() + "' -o '" + out.string() + "'");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // An empty stderr means no warning, since every kind of MISC file was found.
    EXPECT_EQ(made.err, "");
    // The zpt section must hold exactly the bytes of the planted ZPT file.
    EXPECT_EQ(SectionSha(out, "zpt"), kvr::Sha256Hex(ReadBytes(zpt)));
}

INSTANTIATE_TEST_SUITE_P(MiscFolders, UsersDataFolder,
                         ::testing::Values(Launch{"AsBuilt", false},
                                           Launch{"BesideTheHelpPage", true}),
                         [](const auto& param) { return std::string(param.param.what); });

TEST_F(MiscFolders, UsersDataFolderIsFoundThroughXdgDataHome) {
    // Only a ZIL file is planted here, so the zil section comes from this folder and the fonts and
    // ZPT files are missing.
    const fs::path user = root / "user-data" / "korvadovava-rozodaze" / "MISC_Q870";
    const fs::path zil = WriteFile(user / "LIST.ZIL", "the user's ZIL");
    // This time the variables are passed through RunZdc's environment list instead of a shell
    // line.
    const ZdcRun made = RunZdc({"make", design.string(), "-o", out.string()},
                               {{"XDG_DATA_HOME", (root / "user-data").string()},
                                {"XDG_DATA_DIRS", (root / "nowhere").string()}});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(SectionSha(out, "zil"), kvr::Sha256Hex(ReadBytes(zil)));
    // The fonts and ZPT files it lacks are told.
    EXPECT_EQ(made.ErrLines(),
              std::vector<std::string>{"zdc make: warning: " + out.string() +
                                       " was made without the family's fonts and ZPT files: " +
                                       user.string() + " holds no *.zft or *.zpt file"});
}

TEST_F(MiscFolders, MakeWithoutAnyMiscFileWarnsOnceAndStillMakes) {
    // The program folder is empty and has no MISC_Q870 inside it, so all three kinds are missing.
    // make still exits 0 and writes the file.
    fs::create_directories(root / "program");
    const ZdcRun made = RunZdc({"make", design.string(), "-o", out.string(), "--program-dir",
                                (root / "program").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(fs::is_regular_file(out));
    EXPECT_EQ(made.ErrLines(),
              std::vector<std::string>{"zdc make: warning: " + out.string() +
                                       " was made without the family's fonts, ZPT and ZIL files: " +
                                       (root / "program").string() + " holds no MISC_Q870 folder"});

    // One batch, one warning after its files are made.
    const fs::path units = WriteFile(root / "units.csv", "unit,id\nA,1001\nB,2002\n");
    const ZdcRun batch =
        RunZdc({"make", design.string(), "--units", units.string(), "-o", (root / "units").string(),
                "--program-dir", (root / "program").string()});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_TRUE(fs::is_regular_file(root / "units" / "B.ZDC"));
    // The batch warning names no single file and appears only once for both units.
    EXPECT_EQ(batch.ErrLines(),
              std::vector<std::string>{"zdc make: warning: the files were made without the "
                                       "family's fonts, ZPT and ZIL files: " +
                                       (root / "program").string() + " holds no MISC_Q870 folder"});
}

} // namespace
} // namespace kvr::test
