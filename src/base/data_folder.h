#pragma once
// Where the programs find their data: the help page and the families' MISC_* folders.
// A build tree or an unpacked copy keeps them beside the executable; an installed copy in
// share/korvadovava-rozodaze of one of the XDG data folders.

#include <filesystem>
#include <string_view>
#include <vector>

namespace kvr {

inline constexpr std::string_view kDataFolderName = "korvadovava-rozodaze";
inline constexpr std::string_view kHelpPageName = "KorDownloadDesigner.html";

// The places to look, most wanted first. Built from the process, or by a test.
struct DataFolderPlaces {
    std::filesystem::path programFolder;           // folder of the running executable
    std::vector<std::filesystem::path> xdgFolders; // each XDG data folder + kDataFolderName
    std::filesystem::path besideBinFolder;         // <prefix>/share/kDataFolderName of bin/
};

// The XDG base directory rules: XDG_DATA_HOME (else HOME/.local/share), then each entry of
// XDG_DATA_DIRS (else /usr/local/share:/usr/share). Unset, empty and relative entries are
// skipped. Each result already ends in kDataFolderName.
std::vector<std::filesystem::path> XdgDataFolders(const char* dataHome, const char* dataDirs,
                                                  const char* home);

// The places of the running process: /proc/self/exe and the environment.
DataFolderPlaces DataFolderPlacesOfThisProcess();

// The program folder when it holds the help page or a MISC_* folder; else the first XDG
// folder that exists; else the share folder beside bin/ when it exists; else the program
// folder, so that messages still name a place.
std::filesystem::path FindDataFolder(const DataFolderPlaces& places);

// A file of the data: the first of the places above that holds it, else the data folder's
// path for it. Lets the help page of an installed copy be found even when the user keeps
// MISC_* folders of their own in XDG_DATA_HOME, and a user's folder be found from a build
// tree.
std::filesystem::path FindDataFile(const DataFolderPlaces& places, std::string_view name);

// The data folders a family's MISC_* folder is looked up in, most wanted first: every place
// above in its order, or the one folder the user named (zdc's --program-dir).
class DataFolders {
public:
    DataFolders() = default;
    // The one folder given, and no other: a make from a single folder.
    DataFolders(std::filesystem::path folder); // NOLINT(google-explicit-constructor)
    explicit DataFolders(std::vector<std::filesystem::path> folders);

    const std::vector<std::filesystem::path>& List() const { return folders_; }

    // Folder name in the first of the folders that holds such a folder; empty when none does.
    std::filesystem::path FirstHolding(std::string_view name) const;

private:
    std::vector<std::filesystem::path> folders_;
};

// The places in the order they are tried: the program folder, each XDG folder, the share
// folder beside bin/; each once, whether it exists or not.
DataFolders DataFoldersOf(const DataFolderPlaces& places);

// The above for the running process.
std::filesystem::path ProgramDataFolder();
std::filesystem::path ProgramDataFile(std::string_view name);
DataFolders ProgramDataFolders();

} // namespace kvr
