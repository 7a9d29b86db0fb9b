/*
 * Fills a JSON object with the communication record and the option check boxes by walking the
 * design_keys tables, so key names and their order come from one place.
 */
#include "design_json/design_fields_json.h"

#include "design_json/design_keys.h"

#include <string>

namespace kvr {

void AddCommRecordFields(nlohmann::ordered_json& j, const CommSettings& c) {
    for (const design_keys::CommFieldKey& field : design_keys::kCommRecord)
        j[std::string(field.key)] = field.get(c);
}

void AddOptionFlags(nlohmann::ordered_json& j, const clsProject& p) {
    for (const design_keys::OptionFlagKey& option : design_keys::kOptionFlags)
        j[std::string(option.key)] = p.*option.flag;
}

} // namespace kvr
