/*
 * Maps a slot code or PLC type number to the fixed strings that the file-selection dialog shows
 * and matches names against. Each function is a switch or family test with no shared state. Types
 * not listed give an empty string, except for KindName's "UNDEFINED", OsFileExt's "ZOS" and
 * FpgaNamePart's "QCF".
 */
#include "file_kinds.h"

#include "project/plc_family.h"

namespace kvr {

std::string KindName(int code) {
    switch (code) {
    case 0:
        return "BinLib";
    case 1:
        return "BOOT";
    case 2:
        return "OS";
    case 3:
        return "MISC";
    case 4:
        return "Application";
    default:
        return "UNDEFINED";
    }
}

std::string AppFileExt(std::int32_t plcType) {
    // The family tests run in this order, so the first matching family picks the extension.
    if (IsK40Family(plcType))
        return "D40";
    if (IsClassicFamily(plcType))
        return "DQI";
    if (IsEnhancedFamily(plcType))
        return "QDF";
    return {};
}

std::string OsFileExt(std::int32_t plcType) {
    return plcType == ePT_K40_LARK ? "OSG" : "ZOS";
}

std::string OsFilePrefix(std::int32_t plcType) {
    switch (plcType) {
    case ePT_Q210_12:
        return "210";
    case ePT_Q210:
        return "212";
    case ePT_Q6XX:
        return "630";
    case ePT_NXRM:
        return "RM1";
    default:
        // Enhanced-family types not listed above share the "QCO" prefix; any other type gets none.
        return IsEnhancedFamily(plcType) ? "QCO" : "";
    }
}

std::string FpgaNamePart(std::int32_t plcType) {
    return (plcType == ePT_Q870 || plcType == ePT_Q1150 || plcType == ePT_Q1320) ? "QCF,MCF"
                                                                                 : "QCF";
}

std::string FontsNamePart(std::int32_t plcType) {
    switch (plcType) {
    case ePT_Q210_12:
        return "Fonts_210";
    case ePT_Q210:
        return "Fonts_212";
    case ePT_Q6XX:
        return "Fonts_630";
    case ePT_NXRM:
        return "Fonts_RM1";
    default:
        return {};
    }
}

std::string FontsKindName(std::int32_t plcType) {
    switch (plcType) {
    case ePT_Q210_12:
        return "Q210 Fonts";
    case ePT_Q210:
        return "Q212 Fonts";
    case ePT_Q6XX:
        return "Q6XX Fonts";
    case ePT_NXRM:
        return "NX-RM1 Fonts";
    default:
        return {};
    }
}

} // namespace kvr
