#pragma once
// Changing keys of one section of a profile file's text, keeping everything else.

#include <string>
#include <utility>
#include <vector>

namespace kvr {

using ProfileEntries = std::vector<std::pair<std::string, std::string>>;

// Replaces the first entry of each key in the first block of section (names compared
// without case) and adds the keys it lacks at the end of that block; adds the section at
// the end when the text has none. Other lines, comments and line endings stay as they are.
std::string SetProfileEntries(const std::string& text, const std::string& section,
                              const ProfileEntries& entries);

} // namespace kvr
