/*
 * Finds the program's data among three places: the executable's folder (read from /proc/self/exe),
 * the XDG data folders with kDataFolderName appended, and share/kDataFolderName beside the
 * executable's parent folder. FindDataFolder picks a single folder: the program folder must hold
 * the data, while the other places need only exist. DataFoldersOf lists every place in order
 * without checking any of them. FindDataFile searches that list for the file before falling back.
 * The Program* functions rebuild the places from the process on every call.
 */
#include "base/data_folder.h"

#include "base/text.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace kvr {

namespace fs = std::filesystem;

namespace {

bool IsDirectory(const fs::path& path) {
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A build tree or unpacked copy: the executable's folder carries the data itself.
bool HoldsProgramData(const fs::path& folder) {
    if (folder.empty())
        return false;
    if (IsRegularFile(folder / kHelpPageName))
        return true;
    std::error_code error;
    // Iteration stops quietly at the first error, and the entries seen until then still count.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The prefix test ignores case, so "misc_x" counts like "MISC_X", but only when the entry
        // is a directory.
        if (ToUpperAscii(name).starts_with("MISC_") && IsDirectory(it->path()))
            return true;
    }
    return false;
}

fs::path ExecutableFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    // An unreadable link gives an empty path, which the functions below treat as having no program
    // folder.
    return error ? fs::path() : self.parent_path();
}

void AddIfAbsolute(std::vector<fs::path>& folders, std::string_view entry) {
    const fs::path path(entry);
    // Relative entries are dropped, and each kept entry gets kDataFolderName appended.
    if (path.is_absolute())
        folders.push_back(path / kDataFolderName);
}

// The candidates in the order they are tried, the program folder first when it qualifies.
std::vector<fs::path> Candidates(const DataFolderPlaces& places) {
    std::vector<fs::path> candidates;
    // The program folder qualifies by its contents; the other places qualify by merely existing.
    if (HoldsProgramData(places.programFolder))
        candidates.push_back(places.programFolder);
    for (const fs::path& folder : places.xdgFolders)
        if (IsDirectory(folder))
            candidates.push_back(folder);
    if (IsDirectory(places.besideBinFolder))
        candidates.push_back(places.besideBinFolder);
    return candidates;
}

} // namespace

std::vector<fs::path> XdgDataFolders(const char* dataHome, const char* dataDirs, const char* home) {
    std::vector<fs::path> folders;
    // XDG_DATA_HOME is used only when it is absolute; a relative value falls back to
    // HOME/.local/share, just as an unset one does.
    if (dataHome && fs::path(dataHome).is_absolute())
        AddIfAbsolute(folders, dataHome);
    else if (home && *home)
        AddIfAbsolute(folders, (fs::path(home) / ".local/share").string());

    const std::string_view dirs =
        dataDirs && *dataDirs ? std::string_view(dataDirs) : "/usr/local/share/:/usr/share/";
    std::size_t start = 0;
    // The test uses <= so that the piece after the last colon is taken too: "/a::/b" yields "/a",
    // "" and "/b", and AddIfAbsolute drops the empty piece.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string_view::npos)
            end = dirs.size();
        AddIfAbsolute(folders, dirs.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

DataFolderPlaces DataFolderPlacesOfThisProcess() {
    DataFolderPlaces places;
    places.programFolder = ExecutableFolder();
    places.xdgFolders = XdgDataFolders(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"),
                                       std::getenv("HOME"));
    if (!places.programFolder.empty())
        places.besideBinFolder = places.programFolder.parent_path() / "share" / kDataFolderName;
    return places;
}

fs::path FindDataFolder(const DataFolderPlaces& places) {
    const std::vector<fs::path> candidates = Candidates(places);
    // With no candidate this returns the program folder, which may hold nothing and may even be
    // empty.
    return candidates.empty() ? places.programFolder : candidates.front();
}

fs::path FindDataFile(const DataFolderPlaces& places, std::string_view name) {
    const DataFolders folders = DataFoldersOf(places);
    // Unlike FindDataFolder, every place is searched, whether or not the program folder qualifies.
    for (const fs::path& folder : folders.List())
        if (IsRegularFile(folder / name))
            return folder / name;
    // When no place holds the file, the result names where it would sit in the chosen data folder.
    return FindDataFolder(places) / name;
}

// The braces build a list with this one folder in it.
DataFolders::DataFolders(fs::path folder) : folders_{std::move(folder)} {}

DataFolders::DataFolders(std::vector<fs::path> folders) : folders_(std::move(folders)) {}

fs::path DataFolders::FirstHolding(std::string_view name) const {
    for (const fs::path& folder : folders_)
        if (IsDirectory(folder / name))
            return folder / name;
    return {};
}

DataFolders DataFoldersOf(const DataFolderPlaces& places) {
    std::vector<fs::path> folders;
    const auto add = [&folders](const fs::path& folder) {
        // A duplicate keeps only its first position, for example when XDG_DATA_HOME names the same
        // folder as an entry of XDG_DATA_DIRS.
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    add(places.programFolder);
    for (const fs::path& folder : places.xdgFolders)
        add(folder);
    add(places.besideBinFolder);
    return DataFolders(std::move(folders));
}

// Each call reads /proc/self/exe and the environment again.
fs::path ProgramDataFolder() {
    return FindDataFolder(DataFolderPlacesOfThisProcess());
}

fs::path ProgramDataFile(std::string_view name) {
    return FindDataFile(DataFolderPlacesOfThisProcess(), name);
}

DataFolders ProgramDataFolders() {
    return DataFoldersOf(DataFolderPlacesOfThisProcess());
}

} // namespace kvr
