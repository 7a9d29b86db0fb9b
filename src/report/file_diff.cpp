/*
 * Turns two report documents into comparable lists of path and value, then reports where they
 * differ. ComparableFields drops the file's name and size, reduces each section to its length and
 * hash under its name, and flattens every other object into dotted paths. CompareReports walks a's
 * list and looks each path up in b's.
 */
#include "report/file_diff.h"

#include <map>
#include <utility>

namespace kvr {

namespace {

using nlohmann::ordered_json;
using Fields = std::vector<std::pair<std::string, ordered_json>>;

// Recurses only into objects, so an array or scalar is one field and a changed array is one
// difference; for example key "options" holding {"syncRtc":true} gives the field "options.syncRtc"
// = true.
void Flatten(const ordered_json& v, const std::string& path, Fields& fields) {
    if (v.is_object()) {
        for (const auto& item : v.items())
            Flatten(item.value(), path + "." + item.key(), fields);
    } else {
        fields.emplace_back(path, v);
    }
}

Fields ComparableFields(const ordered_json& report) {
    Fields fields;
    for (const auto& item : report.items()) {
        const std::string& key = item.key();
        if (key == "file" || key == "fileSize")
            continue;
        // Sections are keyed by name, so a reordering still matches; if a name appears twice, both
        // fields get one path, and b's lookup map keeps only the first.
        if (key == "sections") {
            for (const auto& s : item.value()) {
                const std::string name = "sections." + s["name"].get<std::string>();
                fields.emplace_back(name + ".length", s["length"]);
                fields.emplace_back(name + ".sha256", s["sha256"]);
            }
            continue;
        }
        Flatten(item.value(), key, fields);
    }
    return fields;
}

} // namespace

std::vector<FieldDifference> CompareReports(const ordered_json& a, const ordered_json& b) {
    const Fields fieldsB = ComparableFields(b);
    const std::map<std::string, ordered_json> lookupB(fieldsB.begin(), fieldsB.end());
    std::vector<FieldDifference> differences;
    // Only a's fields are walked, so a field that only b has never shows up as a difference.
    for (auto& [path, valueA] : ComparableFields(a)) {
        const auto it = lookupB.find(path);
        const bool inB = it != lookupB.end();
        ordered_json valueB = inB ? it->second : ordered_json();
        if (valueA == valueB)
            continue;
        differences.push_back({path, valueA, std::move(valueB), inB});
    }
    return differences;
}

} // namespace kvr
