#pragma once
// The JSON form of the design fields that both the report of a file and an extracted
// design carry, so that the two always name them alike.

#include "project/project.h"

#include <nlohmann/json.hpp>

namespace kvr {

// baudrate, timeOut, ethernetLocalPort, ethernetFavoritesId, numRetries, commPort,
// connectionType, networkId.
void AddCommRecordFields(nlohmann::ordered_json& j, const CommSettings& c);

// syncRtc, backupDlus, withUpload, userPrompt, allowTaskSelection, withDataTables.
void AddOptionFlags(nlohmann::ordered_json& j, const clsProject& p);

} // namespace kvr
