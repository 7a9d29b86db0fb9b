#pragma once
// The fixed files of the enhanced families: fonts, ZPT and ZIL files kept in a MISC_*
// folder beside the program, and the first-match search that finds them.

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
// family's folder under programDir where its rule says so, else the design's own fonts
// name. Empty names: nothing of that kind.
struct MiscFileNames {
    std::string fonts, zpt, zil;
};
MiscFileNames FindMiscFileNames(std::int32_t plcType, const std::filesystem::path& programDir,
                                const std::string& designFontsName);

} // namespace kvr
