/*
 * Decides whether a unit ID may take a design. An empty allowed-ID list admits every unit;
 * otherwise the ID must be listed, and a refusal carries a reason.
 */
#include "unit_acceptance.h"

#include "file_report.h"
#include "project/allowed_id_list.h"

#include <algorithm>

namespace kvr {

bool UnitMayTake(const std::vector<std::uint32_t>& allowedIds, std::uint32_t unitId) {
    return allowedIds.empty() ||
           std::find(allowedIds.begin(), allowedIds.end(), unitId) != allowedIds.end();
}

UnitAcceptance CheckUnitAcceptance(const clsProject& design, std::uint32_t unitId) {
    UnitAcceptance answer;
    answer.unitId = unitId;
    // The list is decoded from the design's stored bytes.
    answer.allowedIds = AllowedIdsFromBytes(design.AllowedPlcIds());
    answer.allowed = UnitMayTake(answer.allowedIds, unitId);
    // Example: unit 7 against [3, 5] gives "unit 7 is not in the file's allowed-ID list (2 IDs)";
    // a one-entry list says "ID".
    if (!answer.allowed)
        answer.reason = "unit " + std::to_string(unitId) +
                        " is not in the file's allowed-ID list (" +
                        std::to_string(answer.allowedIds.size()) +
                        (answer.allowedIds.size() == 1 ? " ID)" : " IDs)");
    return answer;
}

} // namespace kvr
