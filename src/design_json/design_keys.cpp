/*
 * Builds dotted key paths for messages, such as embedded.header, with no leading dot at the top
 * level.
 */
#include "design_json/design_keys.h"

namespace kvr::design_keys {

std::string KeyPath(std::string_view outer, std::string_view key) {
    if (outer.empty())
        return std::string(key);
    return std::string(outer) + "." + std::string(key);
}

std::string PathOf(const DesignObject& object) {
    return KeyPath(object.within, object.key);
}

} // namespace kvr::design_keys
