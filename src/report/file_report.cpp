/*
 * Turns a read download file into an OpenedFile, a JSON report and a text rendering of that
 * report. DecodeForReport copies sizes, layout and hashes from the reading, decodes the design's
 * fields into the project, and only then moves the kept sections in. When the header checksum
 * fails, it decodes through a repaired copy of the header. DescribeFile builds the ordered JSON
 * from the OpenedFile. DescribeAsText reads only that JSON and finds its keys through the same
 * design_keys tables, so the text shows exactly what the document says.
 */
#include "report/file_report.h"

#include "base/file_version.h"
#include "base/hex.h"
#include "base/visible_text.h"
#include "design_json/design_fields_json.h"
#include "design_json/design_keys.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "project/allowed_id_list.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <system_error>

namespace kvr {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// A version is three consecutive 16-bit values: major at offset, minor at offset+2 and build at
// offset+4.
FileVersion VersionAt(const FileHeaderBytes& h, std::size_t offset) {
    return FileVersion{ReadI16(&h[offset]), ReadI16(&h[offset + 2]), ReadI16(&h[offset + 4])};
}

ordered_json VersionJson(const FileVersion& v) {
    ordered_json j;
    j["text"] = FormatVersion(v);
    j["major"] = v.major;
    j["minor"] = v.minor;
    j["build"] = v.build;
    return j;
}

std::string YesNo(bool b) {
    return b ? "yes" : "no";
}

} // namespace

// Indexes a four-entry table only when op is 0 to 3, so 2 gives "PLC Reset" and 7 or -1 give an
// empty string, never reading outside the table.
std::string AfterDownloadText(std::int32_t op) {
    static const char* const kTexts[] = {"Do Nothing", "PLC Run", "PLC Reset", "PLC Init"};
    return op >= 0 && op <= 3 ? kTexts[op] : "";
}

namespace {

// Keeps the decoder's error code, so callers can still branch on it, and puts the shortened
// visible name before its message.
Error Undecodable(const std::string& shownName, const Error& e) {
    return MakeError(e.code,
                     ShortVisibleText(shownName) + ": inner stream does not decode: " + e.message);
}

// The design's fields from parts. A header whose checksum does not hold is decoded as if it
// held, and kept as the file has it.
Result<void> DecodeFields(clsProject& project, StreamParts& parts) {
    // Reset first, so that no field from an earlier decode survives into this one.
    project.Reset();
    if (parts.layout.ChecksumHolds())
        return DecodeStream(project, parts, DecodeScope::Fields);
    // The checksum is the stream's first bytes, wherever else the header places them.
    Bytes head = WithHeaderChecksumRepaired(parts.head, parts.layout.headerLength);
    // The prefix copy takes its first bytes from the repaired head, up to four and never past the
    // end of either buffer.
    Bytes prefix = parts.prefix;
    std::copy_n(head.begin(), std::min<std::size_t>({4, prefix.size(), head.size()}),
                prefix.begin());
    // The repaired head and prefix sit in parts only for the decode; the swaps back happen before
    // the result is checked, so on failure too parts ends holding the file's own bytes.
    std::swap(head, parts.head);
    std::swap(prefix, parts.prefix);
    auto loaded = DecodeStream(project, parts, DecodeScope::Fields);
    std::swap(head, parts.head);
    std::swap(prefix, parts.prefix);
    if (!loaded)
        return loaded;
    // After a successful decode, the project's header gets the first bytes of the original head
    // back, so the report shows the checksum the file stores rather than the repaired one.
    FileHeaderBytes header = StartingHeader(project);
    std::copy_n(parts.head.begin(), std::min<std::size_t>(4, parts.head.size()), header.begin());
    project.SetFileHeader(header);
    return {};
}

} // namespace

Result<OpenedFile> DecodeForReport(FileReading reading, const std::string& shownName) {
    OpenedFile file;
    file.fileSize = reading.fileSize;
    file.layout = reading.parts.layout;
    // The stream length is the last section's end; back() needs the layout to hold at least one
    // section.
    file.streamLength = file.layout.sections.back().end;
    file.contentId = std::move(reading.digests.contentId);
    file.sectionHashes = std::move(reading.digests.sections);
    // DecodeFields works on reading.parts, so the sections move into file only after it returns;
    // on failure no OpenedFile is returned.
    if (auto decoded = DecodeFields(file.project, reading.parts); !decoded)
        return Undecodable(shownName, decoded.error());
    file.sections = std::move(reading.parts.sections);
    return file;
}

Result<OpenedFile> ReadFileForReport(const fs::path& path, StreamSink& sink) {
    auto reading = ReadDownloadFile(path, sink);
    if (!reading)
        return reading.error();
    // The raw path string is passed on; Undecodable shortens it for messages.
    return DecodeForReport(std::move(reading).value(), path.string());
}

ordered_json DescribeFile(const OpenedFile& file, const std::string& shownPath) {
    const clsProject& p = file.project;
    const FileHeaderBytes& h = StartingHeader(p);
    const std::string& contentId = file.contentId;
    const std::array<std::string, kStreamSectionCount>& sectionHashes = file.sectionHashes;

    ordered_json j;
    // The path and the names come from outside: any bytes, carried by the one JSON rule.
    j["file"] = JsonSafeText(shownPath);
    j["fileSize"] = file.fileSize;
    j["streamLength"] = file.streamLength;
    j["contentId"] = contentId;

    ordered_json header;
    // The layout's version is written as a one-character string.
    header["version"] = std::string(1, static_cast<char>(file.layout.version));
    header["length"] = file.layout.headerLength;
    header["checksum"] = Hex32(file.layout.storedChecksum);
    // Both the stored and the computed checksum are kept as 32-bit hex, so a header that fails can
    // be compared with what was computed.
    header["computedChecksum"] = Hex32(file.layout.computedChecksum);
    header["checksumHolds"] = file.layout.ChecksumHolds();
    j["header"] = header;

    ordered_json family;
    // An unknown family value gives a null info; the member, keyword and list text are then empty
    // strings, while the numeric value is still reported.
    const FamilyInfo* info = FindFamily(p.PlcType());
    family["value"] = p.PlcType();
    family["member"] = info ? std::string(info->member) : "";
    family["keyword"] = info ? std::string(info->keyword) : "";
    family["listText"] = info ? std::string(info->listText) : "";
    j["family"] = family;

    // The design's own fields keep their design-file keys.
    ordered_json options;
    AddOptionFlags(options, p);
    // After download is written as an object holding the raw value and its text; the text is empty
    // for values outside 0 to 3.
    options[std::string(design_keys::kAfterDownload)] = {
        {"value", p.AfterDownloadPlcOp}, {"text", AfterDownloadText(p.AfterDownloadPlcOp)}};
    j["options"] = options;

    ordered_json names;
    // Slots and text fields are reached through the pointers-to-member listed in design_keys, so a
    // key added there appears here without changing these loops.
    for (const design_keys::SlotKey& slot : design_keys::kSlots)
        names[std::string(slot.key)] = JsonSafeText(p.*slot.name);
    for (const design_keys::TextFieldKey& text : design_keys::kTextFields)
        names[std::string(text.key)] = JsonSafeText(p.*text.field);
    j["names"] = names;

    ordered_json versions;
    // Versions are read from the project's starting header at the fixed layout offsets, not from
    // the layout of the file that was read.
    versions["os"] = VersionJson(VersionAt(h, layout::kOsVersion));
    versions["boot"] = VersionJson(VersionAt(h, layout::kBootVersion));
    versions["binaryLibrary"] = VersionJson(VersionAt(h, layout::kFpgaVersion));
    versions["fonts"] = VersionJson(VersionAt(h, layout::kFontsVersion));
    j["versions"] = versions;

    ordered_json prefixes;
    // Each prefix is the four raw header bytes at its offset, shown as hex.
    prefixes["os"] = ToHex(ByteView(&h[layout::kOsPrefix], 4));
    prefixes["boot"] = ToHex(ByteView(&h[layout::kBootPrefix], 4));
    prefixes["binaryLibrary"] = ToHex(ByteView(&h[layout::kFpgaPrefix], 4));
    j["prefixes"] = prefixes;

    ordered_json comm;
    comm["forced"] = p.DoNotSetComm;
    comm["description"] = p.GetCommDescription();
    AddCommRecordFields(comm, p.GetCommSettings());
    j["communication"] = comm;

    // Bytes left over after whole 32-bit IDs are counted as ids.size() % 4; for example 10 bytes
    // give an extra count of 2.
    const Bytes& ids = p.AllowedPlcIds();
    ordered_json idList = ordered_json::array();
    for (std::uint32_t id : AllowedIdsFromBytes(ids))
        idList.push_back(id);
    j["allowedPlcIds"] = idList;
    j["allowedPlcIdsExtraBytes"] = ids.size() % 4;

    ordered_json sections = ordered_json::array();
    // Index i pairs each layout section with the hash at the same position, so sectionHashes must
    // follow layout order.
    for (std::size_t i = 0; i < file.layout.sections.size(); ++i) {
        const StreamSection& s = file.layout.sections[i];
        ordered_json section;
        section["name"] = std::string(SectionInfo(s.id).key);
        section["start"] = s.start;
        section["end"] = s.end;
        section["length"] = s.length();
        section["sha256"] = sectionHashes[i];
        sections.push_back(section);
    }
    j["sections"] = sections;
    return j;
}

// Reads only the report document, never the OpenedFile, so every key looked up here must be one
// DescribeFile writes.
std::string DescribeAsText(const ordered_json& r) {
    std::ostringstream out;
    // Pads each label with spaces to 22 columns; a label of 22 characters or more is followed by
    // its value with no space between.
    auto line = [&](const std::string& label, const std::string& value) {
        out << label;
        for (std::size_t n = label.size(); n < 22; ++n)
            out << ' ';
        out << value << '\n';
    };
    // Every text is shown visibly: a name or a path never moves the terminal.
    auto str = [](const ordered_json& v) { return VisibleText(v.get<std::string>()); };
    // num dumps JSON as it stands: numbers come out plain, while a string would appear with
    // quotes.
    auto num = [](const ordered_json& v) { return v.dump(); };

    line("File", str(r["file"]) + " (" + num(r["fileSize"]) + " bytes)");
    line("Content ID", str(r["contentId"]));
    line("Inner stream", num(r["streamLength"]) + " bytes");
    const auto& h = r["header"];
    line("Header version", "'" + str(h["version"]) + "', " + num(h["length"]) + " bytes");
    line("Header checksum", str(h["checksum"]) + (h["checksumHolds"].get<bool>()
                                                      ? " (holds)"
                                                      : " (does NOT hold; computed " +
                                                            str(h["computedChecksum"]) + ")"));
    const auto& f = r["family"];
    // Keyword and list text are appended only when not empty; value 5 with keyword K and list text
    // L gives: 5 K "L".
    line("Family", num(f["value"]) + (str(f["keyword"]).empty() ? "" : " " + str(f["keyword"])) +
                       (str(f["listText"]).empty() ? "" : " \"" + str(f["listText"]) + "\""));

    out << "Options\n";
    const auto& o = r["options"];
    // Each row pairs a label with the member that design_keys maps to a JSON key, so keys are
    // never written twice; the static_assert stops the build if a listed member has no key.
    static constexpr std::pair<std::string_view, bool clsProject::*> kOptionLabels[] = {
        {"  Sync RTC", &clsProject::SyncRTC},
        {"  Backup DLUs", &clsProject::BurnApp},
        {"  With upload", &clsProject::WithUpload},
        {"  User prompt", &clsProject::UserPrompt},
        {"  Task selection", &clsProject::AllowSelectTask},
        {"  With data tables", &clsProject::WithDataTables}};
    static_assert(std::ranges::none_of(
                      kOptionLabels,
                      [](const auto& row) { return design_keys::OptionKeyOf(row.second).empty(); }),
                  "every option shown has a key");
    for (const auto& [label, flag] : kOptionLabels)
        line(std::string(label), YesNo(o[std::string(design_keys::OptionKeyOf(flag))].get<bool>()));
    const auto& afterDownload = o[std::string(design_keys::kAfterDownload)];
    line("  After download", num(afterDownload["value"]) + " " + str(afterDownload["text"]));

    out << "Names\n";
    static constexpr std::pair<std::string_view, std::string clsProject::*> kNameLabels[] = {
        {"  Application", &clsProject::AppFileName},
        {"  O/S", &clsProject::OsFileName},
        {"  Boot", &clsProject::BootFileName},
        {"  Binary library", &clsProject::FpgaFileName},
        {"  Fonts", &clsProject::FontsFileName},
        {"  DT file", &clsProject::DT_FileName},
        {"  Operands file", &clsProject::OprndsFileName}};
    static_assert(std::ranges::none_of(
                      kNameLabels,
                      [](const auto& row) { return design_keys::NameKeyOf(row.second).empty(); }),
                  "every name shown has a key");
    for (const auto& [label, name] : kNameLabels)
        line(std::string(label), str(r["names"][std::string(design_keys::NameKeyOf(name))]));

    out << "Versions and prefixes\n";
    const std::pair<const char*, const char*> kVersioned[] = {
        {"  O/S", "os"}, {"  Boot", "boot"}, {"  Binary library", "binaryLibrary"}};
    for (const auto& [label, key] : kVersioned)
        line(label, str(r["versions"][key]["text"]) + ", prefix " + str(r["prefixes"][key]));
    // Fonts get a version but no prefix, since DescribeFile writes no fonts prefix.
    line("  Fonts", str(r["versions"]["fonts"]["text"]));

    const auto& c = r["communication"];
    out << "Communication\n";
    line("  Forced", YesNo(c["forced"].get<bool>()));
    line("  Description", str(c["description"]));
    std::string record;
    // The communication record is joined in design_keys order as "key value" pairs separated by
    // commas.
    for (std::string_view key : design_keys::kCommRecordKeys)
        record += (record.empty() ? "" : ", ") + std::string(key) + " " + num(c[std::string(key)]);
    line("  Record", record);

    std::string ids;
    for (const auto& id : r["allowedPlcIds"])
        ids += (ids.empty() ? "" : ", ") + id.dump();
    if (r["allowedPlcIdsExtraBytes"].get<std::size_t>() != 0)
        ids += " (+" + num(r["allowedPlcIdsExtraBytes"]) + " extra bytes)";
    // "any PLC" is shown only when there are no IDs and no extra bytes, because extra bytes alone
    // already make ids non-empty.
    line("Allowed PLC IDs", ids.empty() ? "any PLC" : ids);

    out << "Sections\n";
    char row[256];
    // The name is padded to 18 columns and each number is right-aligned in 10; snprintf keeps each
    // row within the 256-byte buffer.
    std::snprintf(row, sizeof row, "  %-18s %10s %10s %10s  %s\n", "name", "start", "end", "length",
                  "sha256");
    out << row;
    for (const auto& s : r["sections"]) {
        std::snprintf(row, sizeof row, "  %-18s %10s %10s %10s  %s\n", str(s["name"]).c_str(),
                      num(s["start"]).c_str(), num(s["end"]).c_str(), num(s["length"]).c_str(),
                      str(s["sha256"]).c_str());
        out << row;
    }
    return out.str();
}

} // namespace kvr
