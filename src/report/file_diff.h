#pragma once
// What differs between the contents of two .ZDC files, field by field of their reports:
// where a file lies and how it was packed are not its content.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kvr {

struct FieldDifference {
    std::string field; // the report's key path: "options.syncRtc", "sections.os.sha256"
    nlohmann::ordered_json a;
    nlohmann::ordered_json b; // null when b has no such field
    bool inB = true;
};

// The differing fields of two DescribeFile reports, in a's order. Sections are compared by
// name, with their length and hash (where a section starts follows from the ones before it).
std::vector<FieldDifference> CompareReports(const nlohmann::ordered_json& a,
                                            const nlohmann::ordered_json& b);

} // namespace kvr
