#pragma once
// Rules a design must meet before a download file is made from it.

#include "project/project.h"

namespace kvr {

// False when the design loads an O/S, boot or binary library file that its family's
// editor offers while the after-download command is neither "PLC Reset" (2) nor
// "PLC Init" (3): loading those files needs the PLC restarted.
bool CheckResetRequirement(const clsProject& project);

} // namespace kvr
