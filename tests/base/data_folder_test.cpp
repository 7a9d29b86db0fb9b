// Where the programs find their help page and MISC_* folders: beside the executable in a
// build tree, else the XDG data folders, else share/ beside bin/.

#include "base/data_folder.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cctype>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using Folders = std::vector<fs::path>;

struct XdgCase {
    const char* what;
    const char* dataHome;
    const char* dataDirs;
    const char* home;
    Folders expected;
};

class XdgFolders : public ::testing::TestWithParam<XdgCase> {};

TEST_P(XdgFolders, FollowTheBaseDirectoryRules) {
    const XdgCase& c = GetParam();
    EXPECT_EQ(XdgDataFolders(c.dataHome, c.dataDirs, c.home), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    DataFolder, XdgFolders,
    ::testing::Values(
        XdgCase{"unset: HOME and the system defaults",
                nullptr,
                nullptr,
                "/home/u",
                {"/home/u/.local/share/korvadovava-rozodaze",
                 "/usr/local/share/korvadovava-rozodaze", "/usr/share/korvadovava-rozodaze"}},
        XdgCase{"empty counts as unset",
                "",
                "",
                "/home/u",
                {"/home/u/.local/share/korvadovava-rozodaze",
                 "/usr/local/share/korvadovava-rozodaze", "/usr/share/korvadovava-rozodaze"}},
        XdgCase{
            "set, in order",
            "/d/home",
            "/a:/b/",
            "/home/u",
            {"/d/home/korvadovava-rozodaze", "/a/korvadovava-rozodaze", "/b/korvadovava-rozodaze"}},
        XdgCase{"relative and empty entries are skipped",
                "rel/home",
                "x::/a:rel",
                "/home/u",
                {"/home/u/.local/share/korvadovava-rozodaze", "/a/korvadovava-rozodaze"}},
        XdgCase{"no HOME: no user folder", nullptr, "/a", nullptr, {"/a/korvadovava-rozodaze"}}),
    [](const auto& param) {
        std::string name = param.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

class FindData : public ::testing::Test {
protected:
    fs::path Folder(std::string_view name) {
        const fs::path path = root / name;
        fs::create_directories(path);
        return path;
    }

    DataFolderPlaces Places() const {
        return {root / "bin", {root / "xdg1", root / "xdg2"}, root / "share"};
    }

    TempDir root;
};

TEST_F(FindData, BuildTreeWinsWhenItHoldsTheHelpPageOrAMiscFolder) {
    Folder("xdg1");
    const fs::path bin = Folder("bin");
    // Nothing of the program's own beside it (a MISC_ file is no folder): XDG.
    WriteFile(bin / "MISC_Q870", "not a folder");
    EXPECT_EQ(FindDataFolder(Places()), root / "xdg1");

    fs::create_directories(bin / "misc_q455");
    EXPECT_EQ(FindDataFolder(Places()), bin);
    fs::remove(bin / "misc_q455");
    WriteFile(bin / kHelpPageName, "<html/>");
    EXPECT_EQ(FindDataFolder(Places()), bin);
}

TEST_F(FindData, FirstExistingXdgFolderThenShareBesideBin) {
    Folder("bin");
    EXPECT_EQ(FindDataFolder(Places()), root / "bin") << "nothing exists: the program folder";
    Folder("share");
    EXPECT_EQ(FindDataFolder(Places()), root / "share");
    Folder("xdg2");
    EXPECT_EQ(FindDataFolder(Places()), root / "xdg2");
    Folder("xdg1");
    EXPECT_EQ(FindDataFolder(Places()), root / "xdg1");
}

TEST_F(FindData, HelpPageComesFromTheFirstPlaceThatHoldsIt) {
    // A user's own MISC_* folders in XDG_DATA_HOME do not hide the installed help page.
    fs::create_directories(Folder("xdg1") / "MISC_Q870");
    WriteFile(Folder("xdg2") / kHelpPageName, "<html/>");
    EXPECT_EQ(FindDataFolder(Places()), root / "xdg1");
    EXPECT_EQ(FindDataFile(Places(), kHelpPageName), root / "xdg2" / kHelpPageName);
    // Held nowhere: named in the data folder, so a message can say where it was looked for.
    EXPECT_EQ(FindDataFile(Places(), "missing.html"), root / "xdg1" / "missing.html");
}

TEST_F(FindData, MiscFoldersAreLookedUpThroughEveryPlaceInOrder) {
    // Every place in order, existing or not, each once: a build tree whose folder holds the
    // help page still finds a user's MISC_* folder in XDG_DATA_HOME.
    const DataFolderPlaces twice{root / "bin", {root / "xdg1", root / "bin"}, root / "share"};
    EXPECT_EQ(DataFoldersOf(twice).List(), (Folders{root / "bin", root / "xdg1", root / "share"}));
    EXPECT_EQ(DataFoldersOf(DataFolderPlaces{{}, {root / "xdg1"}, {}}).List(),
              Folders{root / "xdg1"});

    WriteFile(Folder("bin") / kHelpPageName, "<html/>");
    const DataFolders folders = DataFoldersOf(Places());
    EXPECT_EQ(folders.FirstHolding("MISC_Q870"), fs::path());
    Folder("share/MISC_Q870");
    EXPECT_EQ(folders.FirstHolding("MISC_Q870"), root / "share" / "MISC_Q870");
    WriteFile(Folder("xdg1") / "MISC_Q870", "a file is no folder");
    Folder("xdg2/MISC_Q870");
    EXPECT_EQ(folders.FirstHolding("MISC_Q870"), root / "xdg2" / "MISC_Q870");
    Folder("bin/MISC_Q870");
    EXPECT_EQ(folders.FirstHolding("MISC_Q870"), root / "bin" / "MISC_Q870");
}

TEST(DataFolderOfThisProcess, IsBesideTheTestWithoutProgramData) {
    const DataFolderPlaces places = DataFolderPlacesOfThisProcess();
    EXPECT_EQ(places.programFolder, fs::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(places.besideBinFolder,
              places.programFolder.parent_path() / "share" / "korvadovava-rozodaze");
}

} // namespace
} // namespace kvr::test
