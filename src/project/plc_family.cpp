/*
 * Holds one table row per PLC family and answers lookups by value, by command-line keyword and by
 * list position. FindFamily indexes the table by value, so rows must stay in value order and
 * kFamilyCount must match the row count. The family tests group values into K40, classic and
 * enhanced.
 */
#include "plc_family.h"

#include "base/text.h"

#include <algorithm>

namespace kvr {

const std::vector<FamilyInfo>& FamilyTable() {
    // Rows with listPosition -1 (values 1 and 15) are left out of the family list, though value 15
    // still has a keyword.
    static const std::vector<FamilyInfo> table = {
        {ePT_K40_LARK, "ePT_K40_LARK", "K40_LARK", 0, "K40, K41, Lark", "frmK40_Lark"},
        {ePT_Q210_12, "ePT_Q210_12", "", -1, "", "frmQ6XX_21X"},
        {ePT_Q210, "ePT_Q210", "Q210", 2, "Q210-22", "frmQ6XX_21X"},
        {ePT_Q6XX, "ePT_Q6XX", "Q6XX", 3, "Q630, Q660, Q680, Q690, Q635", "frmQ6XX_21X"},
        {ePT_Q870, "ePT_Q870", "Q870", 4, "Q870, Q860, Q690-Color", "frmDluClr"},
        {ePT_Q315, "ePT_Q315", "Q315", 5, "Q315-33", "frmDluBW"},
        {ePT_Q455, "ePT_Q455", "Q455", 6, "Q455-35", "frmDluClr"},
        {ePT_NXRM, "ePT_NXRM", "NXRM", 1, "NX-RM1", "frmQ6XX_21X"},
        {ePT_Q1150, "ePT_Q1150", "Q1150", 7, "Q1150", "frmDluClr"},
        {ePT_Q1320, "ePT_Q1320", "Q1320", 8, "Q1320", "frmDluClr"},
        {ePT_NXF_RM15, "ePT_NXF_RM15", "NXF_RM15", 9, "NXF-RM15", "frmDluBW"},
        {ePT_LB36, "ePT_LB36", "LB36", 10, "LB36-J", "frmDluClr"},
        {ePT_LB44, "ePT_LB44", "LB44", 11, "LB44-J", "frmDluClr"},
        {ePT_Q475, "ePT_Q475", "Q475", 12, "Q475-J", "frmDluClr"},
        {ePT_LB72, "ePT_LB72", "LB72", 13, "LB72-J", "frmDluClr"},
        {ePT_LB72_OEM, "ePT_LB72_OEM", "LB72-OEM", -1, "", "frmDluClr"},
        {ePT_Q900, "ePT_Q900", "Q900", 14, "Q900-D24BJ", "frmDluClr"},
    };
    return table;
}

const FamilyInfo* FindFamily(std::int32_t value) {
    if (!IsValidFamily(value))
        return nullptr;
    return &FamilyTable()[static_cast<std::size_t>(value)];
}

std::vector<FamilyInfo> FamilyListEntries() {
    std::vector<FamilyInfo> entries;
    for (const auto& row : FamilyTable())
        if (row.listPosition >= 0)
            entries.push_back(row);
    // Sorting by listPosition puts value 7, at position 1, second in the list, right after value
    // 0.
    std::sort(entries.begin(), entries.end(), [](const FamilyInfo& a, const FamilyInfo& b) {
        return a.listPosition < b.listPosition;
    });
    return entries;
}

std::optional<ePlcType> FamilyFromKeyword(std::string_view keyword) {
    const std::string upper = ToUpperAscii(keyword);
    for (const auto& row : FamilyTable())
        if (!row.keyword.empty() && row.keyword == upper)
            return row.value;
    return std::nullopt;
}

bool IsValidFamily(std::int32_t value) {
    return value >= 0 && value < kFamilyCount;
}

bool IsK40Family(std::int32_t value) {
    return value == ePT_K40_LARK;
}

bool IsClassicFamily(std::int32_t value) {
    return value == ePT_Q210_12 || value == ePT_Q210 || value == ePT_Q6XX || value == ePT_NXRM;
}

bool IsEnhancedFamily(std::int32_t value) {
    // Any valid value that is neither K40 nor classic: 4 is enhanced, while 17 is not because it
    // fails IsValidFamily.
    return IsValidFamily(value) && !IsK40Family(value) && !IsClassicFamily(value);
}

std::string_view EditorNameOf(std::int32_t value) {
    const FamilyInfo* row = FindFamily(value);
    return row ? row->editorName : std::string_view();
}

} // namespace kvr
