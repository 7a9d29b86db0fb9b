/*
 * Maps a family's PLC type to the MISC_* folder whose fonts, ZPT and ZIL files a make takes, and
 * finds those files by a wildcard search that ignores case. FindMiscFiles joins the steps:
 * MiscFolderOf picks the rule, the data folders give the first folder holding it, and
 * FindFirstFile, built on MatchesPattern, picks each name.
 */
#include "misc_folder.h"

#include "base/text.h"
#include "project/plc_family.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace kvr {

MiscFolderRule MiscFolderOf(std::int32_t plcType) {
    switch (plcType) {
    case ePT_Q870:
    case ePT_Q1150:
    case ePT_Q1320:
    case ePT_Q900:
        return {"MISC_Q870", MiscFonts::Taken, true, true};
    case ePT_Q455:
    case ePT_Q475:
    case ePT_LB72_OEM:
        return {"MISC_Q455", MiscFonts::Taken, true, true};
    case ePT_LB36:
        return {"MISC_LB36", MiscFonts::Taken, true, true};
    case ePT_LB44:
        return {"MISC_LB44", MiscFonts::Taken, true, true};
    case ePT_LB72:
        return {"MISC_LB72", MiscFonts::Taken, true, true};
    // Q315 and NXF_RM15 share one folder and have no fonts; neither takes a ZPT file, and only
    // Q315 takes a ZIL file.
    case ePT_Q315:
        return {"MISC_Q315", MiscFonts::Cleared, false, true};
    case ePT_NXF_RM15:
        return {"MISC_Q315", MiscFonts::Cleared, false, false};
    // Any other family gets an empty folder name, which leaves the design's fonts name untouched.
    default:
        return {};
    }
}

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative match with one backtrack point: linear in practice, never recursive.
    std::size_t n = 0, p = 0;
    std::size_t starAt = std::string_view::npos, resumeAt = 0;
    // On a mismatch after a '*', the star is retried taking one more name character. For "a.ZFT"
    // against "*.zft" the star first takes nothing, '.' fails against 'a', the star then takes
    // 'a', and the rest matches without regard to case.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab" matches "ab*".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string FindFirstFile(const std::filesystem::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return {};
    // An error part way through the listing ends the search with the names found so far.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::error_code typeError;
        // An entry whose type cannot be read counts as not a regular file and is skipped.
        if (!it->is_regular_file(typeError))
            continue;
        std::string name = it->path().filename().string();
        if (MatchesPattern(name, pattern))
            names.push_back(std::move(name));
    }
    if (names.empty())
        return {};
    // Case-insensitive order; byte order breaks ties so the answer never depends on the
    // order the file system lists its entries in.
    return *std::min_element(names.begin(), names.end(),
                             [](const std::string& a, const std::string& b) {
                                 // "A.zft" and "a.zft" lower to the same name; byte order then
                                 // picks "A.zft".
                                 std::string la = ToLowerAscii(a), lb = ToLowerAscii(b);
                                 return la != lb ? la < lb : a < b;
                             });
}

MiscFiles FindMiscFiles(std::int32_t plcType, const DataFolders& dataFolders,
                        const std::string& designFontsName) {
    // The fonts name starts as the design's own, so the Untouched rule keeps it; ZPT and ZIL start
    // empty.
    MiscFiles found{MiscFolderOf(plcType), {}, {designFontsName, {}, {}}};
    const MiscFolderRule& rule = found.rule;
    if (rule.folder.empty())
        return found;
    found.folder = dataFolders.FirstHolding(rule.folder);
    MiscFileNames& names = found.names;
    // Without a folder every search finds nothing.
    if (rule.fonts == MiscFonts::Taken)
        names.fonts = FindFirstFile(found.folder, "*.zft");
    else if (rule.fonts == MiscFonts::Cleared)
        names.fonts.clear();
    if (rule.zpt)
        names.zpt = FindFirstFile(found.folder, "*.zpt");
    if (rule.zil)
        names.zil = FindFirstFile(found.folder, "*.zil");
    return found;
}

} // namespace kvr
