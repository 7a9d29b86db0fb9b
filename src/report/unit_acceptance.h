#pragma once
// Whether a unit may take a download file: the file's allowed-ID list is empty (any unit
// takes it) or holds the unit's ID. The field tool asks this before it loads a file, and
// zdc verify answers it for plant scripts.

#include "project/project.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvr {

bool UnitMayTake(const std::vector<std::uint32_t>& allowedIds, std::uint32_t unitId);

struct UnitAcceptance {
    std::uint32_t unitId = 0;
    bool allowed = false;
    std::vector<std::uint32_t> allowedIds; // as the file lists them
    std::string reason;                    // why not, when not allowed
};

// The answer for a design as a file holds it.
UnitAcceptance CheckUnitAcceptance(const clsProject& design, std::uint32_t unitId);

} // namespace kvr
