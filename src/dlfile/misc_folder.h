#pragma once
// The fixed files of the enhanced families: fonts, ZPT and ZIL files kept in a MISC_*
// folder of the data folders, and the first-match search that finds them.

#include "base/data_folder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kvr {

enum class MiscFonts {
    Untouched, // no folder: the design's own fonts name stays
    Cleared,   // the family has no fonts: the name becomes empty
    Taken,     // the first *.zft of the folder
};

struct MiscFolderRule {
    std::string_view folder; // empty for families without a folder
    MiscFonts fonts = MiscFonts::Untouched;
    bool zpt = false; // first *.zpt taken
    bool zil = false; // first *.zil taken
};

MiscFolderRule MiscFolderOf(std::int32_t plcType);

// True when name matches a pattern of literal characters, "*" (any run) and "?" (any one
// character), compared without regard to ASCII case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The name of the first regular file in folder that matches pattern, the names sorted
// without regard to case so every file system gives the same answer. Empty when the
// folder is missing or nothing matches.
std::string FindFirstFile(const std::filesystem::path& folder, std::string_view pattern);

// The fonts, ZPT and ZIL names a make of a design of family plcType takes: from the
// family's folder where its rule says so, else the design's own fonts name. Empty names:
// nothing of that kind.
struct MiscFileNames {
    std::string fonts, zpt, zil;
};

// The family's MISC_* folder is the first of the data folders that holds one, even when
// a later one holds more of its files: one folder gives all of a make's files.
struct MiscFiles {
    MiscFolderRule rule;
    std::filesystem::path folder; // empty: the family has none, or no data folder holds it
    MiscFileNames names;
};
MiscFiles FindMiscFiles(std::int32_t plcType, const DataFolders& dataFolders,
                        const std::string& designFontsName);

} // namespace kvr
