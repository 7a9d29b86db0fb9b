/*
 * Builds the on-disk design used by the zdc command-line tests and reads files back for checks.
 * MakeCliDesign starts from MakeFullDesign's project for the family and writes a favourites file
 * into inputs/. It then writes a design JSON whose file slots name the project's inputs relative
 * to the root, and whose options depend on the family. The JSON helpers go through WriteFile and
 * ReadBytes, and ReadBytes turns a failed read into an exception so tests work with plain values.
 */
#include "cli_fixtures.h"

#include "dlfile/file_io.h"
#include "project/plc_family.h"

#include <stdexcept>

namespace kvr::test {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The design names its inputs relative to its own folder.
std::string Relative(const std::string& path, const fs::path& root) {
    // lexically_relative works on the text of the paths only and touches no file. A path with a
    // different root name gives an empty result.
    return fs::path(path).lexically_relative(root).string();
}

} // namespace

CliDesign MakeCliDesign(std::int32_t family, const fs::path& root) {
    CliDesign d{MakeFullDesign(family, root), root / "design.json", json::object(), {}};
    const clsProject& p = d.full.project;
    d.favorites = PatternBytes(40, 9);
    WriteFile(root / "inputs" / "Eth_Favorites.nfv", d.favorites);

    json files = json::object();
    // Each JSON key is paired with a pointer to the project field that holds that slot's file
    // name, so one loop fills "files". A slot with an empty name gets no key at all.
    const std::pair<const char*, const std::string*> kSlots[] = {{"application", &p.AppFileName},
                                                                 {"os", &p.OsFileName},
                                                                 {"boot", &p.BootFileName},
                                                                 {"binaryLibrary", &p.FpgaFileName},
                                                                 {"fonts", &p.FontsFileName}};
    for (const auto& [key, name] : kSlots)
        if (!name->empty())
            files[key] = Relative(*name, root);

    // Only enhanced families get backupDlus and withUpload set, and K40 families have data tables
    // turned off, so the options follow what the family offers.
    const bool enhanced = IsEnhancedFamily(family);
    d.doc = {
        {"family", family},
        {"files", files},
        {"dtFileName", p.DT_FileName},
        {"oprndsFileName", p.OprndsFileName},
        {"options",
         {{"syncRtc", true},
          {"backupDlus", enhanced},
          {"withUpload", enhanced},
          {"userPrompt", true},
          {"allowTaskSelection", true},
          {"withDataTables", !IsK40Family(family)},
          {"afterDownload", "PLC Init"}}},
        {"communication",
         {{"baudrate", 115200},
          {"timeOut", 3000},
          {"ethernetLocalPort", 20256},
          {"ethernetFavoritesId", 2},
          {"numRetries", 3},
          {"commPort", 4},
          {"connectionType", 0},
          {"networkId", 0},
          {"ethernetFavoritesFile", "inputs/Eth_Favorites.nfv"}}},
        {"allowedPlcIds", {0x12345678u, 0x80000001u}},
    };
    WriteJson(d.designFile, d.doc);
    return d;
}

void WriteJson(const fs::path& path, const json& doc) {
    WriteFile(path, doc.dump(2));
}

json ReadJson(const fs::path& path) {
    const Bytes bytes = ReadBytes(path);
    // Parsed straight from the bytes. Malformed JSON throws nlohmann's parse error rather than
    // returning a value.
    return json::parse(bytes.begin(), bytes.end());
}

Bytes ReadBytes(const fs::path& path) {
    auto bytes = ReadWholeFile(path);
    // A failed read becomes a std::runtime_error carrying the read's message, so callers get
    // either plain bytes or a thrown failure.
    if (!bytes)
        throw std::runtime_error(bytes.error().message);
    return std::move(bytes).value();
}

} // namespace kvr::test
