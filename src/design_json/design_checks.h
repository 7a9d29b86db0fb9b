#pragma once
// The designer's rules for a design that is about to be made: what its family's editor
// offers, the options that go together, the communication choices it accepts and the
// reset-or-init requirement. The message has a line per fault, each naming the
// design-file key at fault: "options.afterDownload: set options.afterDownload to ...".

#include "base/result.h"
#include "project/project.h"

namespace kvr {

Result<void> CheckDesignRules(const clsProject& project);

} // namespace kvr
