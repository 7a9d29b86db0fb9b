#pragma once
// The communication settings file the settings dialog writes: reading it, and its text with
// a record's keys set.

#include "base/result.h"
#include "project/comm_settings.h"

#include <filesystem>
#include <string>

namespace kvr {

// Value of key in section, as the private-profile call answers it: section and key
// compared without case, value trimmed, at most 249 characters, defaultText when the
// file, the section or the key is missing.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultText,
                                    const std::filesystem::path& path);

// The record a missing file, section or key gives: 9600, 1000, 0, 2, 3, 1, 0, 0.
CommSettings DefaultCommSettings();

// Section "KorComGui2" with the defaults of a new dialog. A value that is not a decimal
// number or does not fit its field is refused with a message naming the key and the file.
Result<CommSettings> ReadCommSettingsFile(const std::filesystem::path& path);

// text, a settings file's contents, with every key of the record set in section
// "KorComGui2"; other sections, keys, comments and line endings stay as they are.
std::string WithCommSettings(const std::string& text, const CommSettings& settings);

} // namespace kvr
