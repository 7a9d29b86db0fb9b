#pragma once
// Which files a slot takes, by family: captions, extensions and name parts for the
// selection dialog. Files are recognised by slot and name, never by content.

#include <cstdint>
#include <string>

namespace kvr {

std::string KindName(int code);                  // 0 BinLib, 1 BOOT, 2 OS, 3 MISC, 4 Application
std::string AppFileExt(std::int32_t plcType);    // "D40", "DQI", "QDF" or empty
std::string OsFileExt(std::int32_t plcType);     // "OSG" for 0, else "ZOS"
std::string OsFilePrefix(std::int32_t plcType);  // "210", "212", "630", "RM1", "QCO" or empty
std::string FpgaNamePart(std::int32_t plcType);  // "QCF,MCF" for 4, 8, 9; else "QCF"
std::string FontsNamePart(std::int32_t plcType); // "Fonts_210" ... or empty
std::string FontsKindName(std::int32_t plcType); // "Q210 Fonts" ... or empty

} // namespace kvr
