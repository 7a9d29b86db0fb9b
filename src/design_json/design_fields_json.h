#pragma once
// The JSON form of the design fields that both the report of a file and an extracted
// design carry, so that the two always name them alike.

#include "project/project.h"

#include <nlohmann/json.hpp>

namespace kvr {

// The communication record under its design-file keys, in their order.
void AddCommRecordFields(nlohmann::ordered_json& j, const CommSettings& c);

// The options' check boxes under their design-file keys, in their order.
void AddOptionFlags(nlohmann::ordered_json& j, const clsProject& p);

} // namespace kvr
