#include "report/file_report.h"

#include "base/file_version.h"
#include "base/hex.h"
#include "base/visible_text.h"
#include "design_json/design_fields_json.h"
#include "design_json/design_keys.h"
#include "dlfile/download_file.h"
#include "dlfile/file_io.h"
#include "dlfile/slice_ring.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "project/allowed_id_list.h"
#include "report/sha256.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <system_error>

namespace kvr {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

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

std::string AfterDownloadText(std::int32_t op) {
    static const char* const kTexts[] = {"Do Nothing", "PLC Run", "PLC Reset", "PLC Init"};
    return op >= 0 && op <= 3 ? kTexts[op] : "";
}

namespace {

Error Undecodable(const fs::path& path, const Error& e) {
    return MakeError(e.code, ShortVisibleText(path.string()) +
                                 ": inner stream does not decode: " + e.message);
}

// The design's fields, with load given the stream's first bytes (at least its header) and
// the bytes before its first section. A header whose checksum does not hold is decoded as if
// it held, and kept as the file has it.
using FieldsLoader = std::function<Result<void>(ByteView head, ByteView prefix)>;
Result<void> DecodeFields(OpenedFile& file, ByteView head, ByteView prefix,
                          const FieldsLoader& load) {
    file.project.Reset();
    if (file.layout.ChecksumHolds())
        return load(head, prefix);
    // The checksum is the stream's first bytes, wherever else the header places them.
    const Bytes repaired = WithHeaderChecksumRepaired(head, file.layout.headerLength);
    Bytes repairedPrefix(prefix.begin(), prefix.end());
    std::copy_n(repaired.begin(), std::min<std::size_t>(4, repairedPrefix.size()),
                repairedPrefix.begin());
    if (auto loaded = load(repaired, repairedPrefix); !loaded)
        return loaded;
    FileHeaderBytes header = StartingHeader(file.project);
    std::copy_n(head.begin(), 4, header.begin());
    file.project.SetFileHeader(header);
    return {};
}

// Slices of about a zstd block: the threads still find each in the cache, and enough of them
// that the unpacking seldom waits for a free one.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kSlotSize = 128u << 10;

// What the fields are decoded from, kept from a stream that passes by in order: the bytes
// before the first section and the sections ReadForFields names, with those sections' hashes.
struct KeptParts {
    static std::array<bool, kStreamSectionCount> Kept() {
        std::array<bool, kStreamSectionCount> which{};
        for (std::size_t i = 0; i < kStreamSectionCount; ++i)
            which[i] = ReadForFields(kStreamSections[i].id);
        return which;
    }
    static std::array<bool, kStreamSectionCount> NotKept() {
        std::array<bool, kStreamSectionCount> others = Kept();
        for (bool& b : others)
            b = !b;
        return others;
    }

    // Sets room aside for all of them, for a length the frame vouches for.
    void Reserve(const StreamLayout& layout) {
        prefix.reserve(layout.sections[0].start);
        for (std::size_t i = 0; i < kStreamSectionCount; ++i)
            if (which[i]) {
                sections[i].reserve(layout.sections[i].length());
                AdviseHugePages(sections[i].data(), sections[i].capacity());
            }
    }

    // The stream's next bytes; throws std::bad_alloc.
    void Add(const StreamLayout& layout, ByteView bytes) {
        digest.AddToSections(layout, at, bytes);
        Within(prefix, 0, layout.sections[0].start, bytes);
        for (std::size_t i = 0; i < kStreamSectionCount; ++i)
            if (which[i])
                Within(sections[i], layout.sections[i].start, layout.sections[i].end, bytes);
        at += bytes.size();
    }

    const std::array<bool, kStreamSectionCount> which = Kept();
    Bytes prefix;
    std::array<Bytes, kStreamSectionCount> sections;
    StreamDigest digest{NotKept()};

private:
    // Appends to part what of bytes lies in [start, end) of the stream.
    void Within(Bytes& part, std::size_t start, std::size_t end, ByteView bytes) const {
        const std::size_t a = std::max(at, start), b = std::min(at + bytes.size(), end);
        if (a < b)
            part.insert(part.end(), bytes.begin() + static_cast<std::ptrdiff_t>(a - at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(b - at));
    }

    std::size_t at = 0; // where the next bytes lie in the stream
};

} // namespace

Result<OpenedFile> OpenForReport(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t fileSize = fs::file_size(path, ec);
    Bytes head;
    StreamLayout layout;
    // This thread unpacks and keeps; the ring's thread takes the content ID and the hashes of
    // the sections that only pass by. So the two carry about the same load.
    KeptParts kept;
    const auto keep = [&](ByteView bytes) -> Result<void> {
        try {
            kept.Add(layout, bytes);
        } catch (const std::bad_alloc&) {
            return MakeError(ErrorCode::OutOfMemory,
                             "Not enough memory to read " + QuotedValue(path.string()));
        }
        return {};
    };
    StreamDigest passing(kept.which);
    std::size_t hashedTo = 0;
    const auto hash = [&](ByteView bytes) -> Result<void> {
        passing.Add(layout, hashedTo, bytes);
        hashedTo += bytes.size();
        return {};
    };
    // Declared after what its thread writes to, so that it stops first on every return.
    std::optional<SliceRing> ring;
    auto read = ReadDownloadFileInSlices(
        path,
        [&](StreamHead h) -> Result<void> {
            head = std::move(h.bytes);
            layout = h.layout;
            try {
                if (h.lengthVouched)
                    kept.Reserve(layout);
                ring.emplace(kSlots, kSlotSize, hash);
            } catch (const std::bad_alloc&) {
                return MakeError(ErrorCode::OutOfMemory,
                                 "Not enough memory to read " + QuotedValue(path.string()));
            }
            if (auto hashed = hash(head); !hashed)
                return hashed;
            return keep(head);
        },
        [&] { return ring->FreeBuffer(); },
        [&](ByteView slice) -> Result<void> {
            // Both threads only read the slice. Its buffer comes round again once the ring's
            // thread is done with it and this one asks for room, so after it is kept.
            if (auto handed = ring->Hand(slice); !handed)
                return handed;
            return keep(slice);
        });
    if (read && ring)
        read = ring->Finish();
    ring.reset();
    if (!read)
        return read.error();

    OpenedFile file;
    file.fileSize = fileSize;
    file.streamLength = layout.sections.back().end;
    file.layout = layout;
    file.contentId = passing.ContentId();
    file.sectionHashes = passing.SectionHashes();
    const auto keptHashes = kept.digest.SectionHashes();
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        if (kept.which[i])
            file.sectionHashes[i] = keptHashes[i];
    std::array<std::size_t, kStreamSectionCount> lengths{};
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        lengths[i] = layout.sections[i].length();
    auto decoded = DecodeFields(file, head, kept.prefix, [&](ByteView h, ByteView p) {
        return LoadStreamFields(file.project, h, p, kept.sections, lengths);
    });
    if (!decoded)
        return Undecodable(path, decoded.error());
    return file;
}

Result<OpenedFile> OpenForInspection(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t fileSize = fs::file_size(path, ec);
    // Hashing follows the unpacking on other cores; its helpers are stopped before any
    // stream they read goes away.
    StreamHasher hasher;
    auto stream = ReadDownloadFile(
        path, [&](ByteView soFar, std::size_t length) { hasher.Follow(soFar, length); });
    if (!stream)
        return stream.error();
    // The hashes are taken whole before the stream changes hands.
    auto layout = ReadStreamLayout(*stream);
    if (!layout) {
        hasher.Abandon();
        return Undecodable(path, layout.error());
    }
    hasher.Finish(*stream, *layout);
    auto opened = InspectStream(std::move(stream).value(), fileSize);
    if (!opened)
        return Undecodable(path, opened.error());
    opened->contentId = hasher.ContentId();
    opened->sectionHashes = hasher.SectionHashes();
    return opened;
}

Result<OpenedFile> InspectStream(Bytes stream, std::uintmax_t fileSize) {
    OpenedFile file;
    file.fileSize = fileSize;
    file.stream = std::move(stream);
    file.streamLength = file.stream.size();
    auto layout = ReadStreamLayout(file.stream);
    if (!layout)
        return layout.error();
    file.layout = *layout;
    auto decoded = DecodeFields(file, file.stream, {}, [&](ByteView whole, ByteView) {
        return LoadStreamFields(file.project, whole);
    });
    if (!decoded)
        return decoded.error();
    return file;
}

ordered_json DescribeFile(const OpenedFile& file, const std::string& shownPath) {
    const clsProject& p = file.project;
    const FileHeaderBytes& h = StartingHeader(p);
    const ByteView stream(file.stream);

    // Taken while the file was opened; a file put together otherwise is hashed here.
    std::string contentId = file.contentId;
    std::array<std::string, kStreamSectionCount> sectionHashes = file.sectionHashes;
    if (contentId.empty()) {
        StreamHasher hasher;
        hasher.Finish(stream, file.layout);
        contentId = hasher.ContentId();
        sectionHashes = hasher.SectionHashes();
    }

    ordered_json j;
    // The path and the names come from outside: any bytes, carried by the one JSON rule.
    j["file"] = JsonSafeText(shownPath);
    j["fileSize"] = file.fileSize;
    j["streamLength"] = file.streamLength;
    j["contentId"] = contentId;

    ordered_json header;
    header["version"] = std::string(1, static_cast<char>(file.layout.version));
    header["length"] = file.layout.headerLength;
    header["checksum"] = Hex32(file.layout.storedChecksum);
    header["computedChecksum"] = Hex32(file.layout.computedChecksum);
    header["checksumHolds"] = file.layout.ChecksumHolds();
    j["header"] = header;

    ordered_json family;
    const FamilyInfo* info = FindFamily(p.PlcType());
    family["value"] = p.PlcType();
    family["member"] = info ? std::string(info->member) : "";
    family["keyword"] = info ? std::string(info->keyword) : "";
    family["listText"] = info ? std::string(info->listText) : "";
    j["family"] = family;

    // The design's own fields keep their design-file keys.
    ordered_json options;
    AddOptionFlags(options, p);
    options[std::string(design_keys::kAfterDownload)] = {
        {"value", p.AfterDownloadPlcOp}, {"text", AfterDownloadText(p.AfterDownloadPlcOp)}};
    j["options"] = options;

    ordered_json names;
    for (const design_keys::SlotKey& slot : design_keys::kSlots)
        names[std::string(slot.key)] = JsonSafeText(p.*slot.name);
    for (const design_keys::TextFieldKey& text : design_keys::kTextFields)
        names[std::string(text.key)] = JsonSafeText(p.*text.field);
    j["names"] = names;

    ordered_json versions;
    versions["os"] = VersionJson(VersionAt(h, layout::kOsVersion));
    versions["boot"] = VersionJson(VersionAt(h, layout::kBootVersion));
    versions["binaryLibrary"] = VersionJson(VersionAt(h, layout::kFpgaVersion));
    versions["fonts"] = VersionJson(VersionAt(h, layout::kFontsVersion));
    j["versions"] = versions;

    ordered_json prefixes;
    prefixes["os"] = ToHex(ByteView(&h[layout::kOsPrefix], 4));
    prefixes["boot"] = ToHex(ByteView(&h[layout::kBootPrefix], 4));
    prefixes["binaryLibrary"] = ToHex(ByteView(&h[layout::kFpgaPrefix], 4));
    j["prefixes"] = prefixes;

    ordered_json comm;
    comm["forced"] = p.DoNotSetComm;
    comm["description"] = p.GetCommDescription();
    AddCommRecordFields(comm, p.GetCommSettings());
    j["communication"] = comm;

    const Bytes& ids = p.AllowedPlcIds();
    ordered_json idList = ordered_json::array();
    for (std::uint32_t id : AllowedIdsFromBytes(ids))
        idList.push_back(id);
    j["allowedPlcIds"] = idList;
    j["allowedPlcIdsExtraBytes"] = ids.size() % 4;

    ordered_json sections = ordered_json::array();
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

std::string DescribeAsText(const ordered_json& r) {
    std::ostringstream out;
    auto line = [&](const std::string& label, const std::string& value) {
        out << label;
        for (std::size_t n = label.size(); n < 22; ++n)
            out << ' ';
        out << value << '\n';
    };
    // Every text is shown visibly: a name or a path never moves the terminal.
    auto str = [](const ordered_json& v) { return VisibleText(v.get<std::string>()); };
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
    line("Family", num(f["value"]) + (str(f["keyword"]).empty() ? "" : " " + str(f["keyword"])) +
                       (str(f["listText"]).empty() ? "" : " \"" + str(f["listText"]) + "\""));

    out << "Options\n";
    const auto& o = r["options"];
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
    line("  Fonts", str(r["versions"]["fonts"]["text"]));

    const auto& c = r["communication"];
    out << "Communication\n";
    line("  Forced", YesNo(c["forced"].get<bool>()));
    line("  Description", str(c["description"]));
    std::string record;
    for (std::string_view key : design_keys::kCommRecordKeys)
        record += (record.empty() ? "" : ", ") + std::string(key) + " " + num(c[std::string(key)]);
    line("  Record", record);

    std::string ids;
    for (const auto& id : r["allowedPlcIds"])
        ids += (ids.empty() ? "" : ", ") + id.dump();
    if (r["allowedPlcIdsExtraBytes"].get<std::size_t>() != 0)
        ids += " (+" + num(r["allowedPlcIdsExtraBytes"]) + " extra bytes)";
    line("Allowed PLC IDs", ids.empty() ? "any PLC" : ids);

    out << "Sections\n";
    char row[256];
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
