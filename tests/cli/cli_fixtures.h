#pragma once
// Design files for the zdc tests: the shared full design of a family (its inputs on disk,
// its MISC folder) named by a design JSON the way the designer would accept it.

#include "support/fixtures.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace kvr::test {

struct CliDesign {
    FullDesign full;
    std::filesystem::path designFile; // root/design.json; inputs named relative to it
    nlohmann::json doc;
    Bytes favorites; // the Ethernet favourites file the design names
};

// Every slot of the family filled, every option it offers set, a forced direct serial
// connection with a favourites file, two allowed IDs and "PLC Init" after download.
CliDesign MakeCliDesign(std::int32_t family, const std::filesystem::path& root);

void WriteJson(const std::filesystem::path& path, const nlohmann::json& doc);
nlohmann::json ReadJson(const std::filesystem::path& path);
Bytes ReadBytes(const std::filesystem::path& path);

} // namespace kvr::test
