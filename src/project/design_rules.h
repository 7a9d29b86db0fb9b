#pragma once
// Rules a design must meet before a download file is made from it.

#include "base/result.h"
#include "project/project.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kvr {

// False when the design loads an O/S, boot or binary library file that its family's
// editor offers while the after-download command is neither "PLC Reset" (2) nor
// "PLC Init" (3): loading those files needs the PLC restarted.
bool CheckResetRequirement(const clsProject& project);

// Refuses a design that forces an Ethernet connection (connection type 1) without the
// Ethernet favourites list the field tool needs to find the PLC by its entry.
Result<void> CheckForcedEthernetFavorites(const clsProject& project);

// Bytes a file name field of a download file holds.
inline constexpr std::size_t kStoredNameLength = 256; // a header name field

// Refuses a file name that a download file cannot hold: a character outside Windows-1252,
// or more than kStoredNameLength bytes. fieldLabel names the field ("O/S file name").
Result<void> CheckStorableName(const std::string& name, std::string_view fieldLabel);

} // namespace kvr
