#pragma once
// The PLC family table: values, keywords, family list positions and editors.
// Values are stored in download files and given on the command line: never renumber.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kvr {

enum ePlcType : std::int32_t {
    ePT_K40_LARK = 0,
    ePT_Q210_12 = 1,
    ePT_Q210 = 2,
    ePT_Q6XX = 3,
    ePT_Q870 = 4,
    ePT_Q315 = 5,
    ePT_Q455 = 6,
    ePT_NXRM = 7,
    ePT_Q1150 = 8,
    ePT_Q1320 = 9,
    ePT_NXF_RM15 = 10,
    ePT_LB36 = 11,
    ePT_LB44 = 12,
    ePT_Q475 = 13,
    ePT_LB72 = 14,
    ePT_LB72_OEM = 15,
    ePT_Q900 = 16,
};

inline constexpr ePlcType kDefaultFamily = ePT_Q870;
inline constexpr int kFamilyCount = 17;

struct FamilyInfo {
    ePlcType value;
    std::string_view member;     // "ePT_Q870"
    std::string_view keyword;    // command-line keyword; empty when none
    int listPosition;            // position in the family list; -1 when not listed
    std::string_view listText;   // family list text; empty when not listed
    std::string_view editorName; // "frmDluClr", "frmDluBW", "frmQ6XX_21X", "frmK40_Lark"
};

// Rows in value order 0..16.
const std::vector<FamilyInfo>& FamilyTable();

// nullptr for values outside 0..16.
const FamilyInfo* FindFamily(std::int32_t value);

// The fifteen listed families in list position order 0..14.
std::vector<FamilyInfo> FamilyListEntries();

// Upper-cases the keyword and compares it whole with the table's keywords.
std::optional<ePlcType> FamilyFromKeyword(std::string_view keyword);

bool IsValidFamily(std::int32_t value);
bool IsK40Family(std::int32_t value);      // 0
bool IsClassicFamily(std::int32_t value);  // 1, 2, 3, 7
bool IsEnhancedFamily(std::int32_t value); // 4, 5, 6, 8..16

// Editor form name of a family; empty for values outside the table.
std::string_view EditorNameOf(std::int32_t value);

} // namespace kvr
