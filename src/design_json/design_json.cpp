/*
 * Turns a JSON design document into a clsProject and then checks it against the designer's rules.
 * DesignFromJson checks the top-level keys and sets the family. It then parses, in this order: the
 * embedded part (header values, unforced communication, section files, stored names), files, text
 * fields, options, forced communication and allowed PLC IDs. The order matters because later steps
 * test what earlier ones recorded in the Embedded summary. Each parse step returns at its first
 * fault as a "<key>: <message>" error, while CheckDesignRules gathers all rule faults.
 * LoadDesignFile reads and parses the file, passes a reader that can record each path it opens,
 * and puts the file name in front of every message line.
 */
#include "design_json/design_json.h"

#include "base/hex.h"
#include "base/text.h"
#include "base/visible_text.h"
#include "comm/comm_settings_file.h"
#include "design_json/design_checks.h"
#include "design_json/design_keys.h"
#include "dlfile/file_io.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_sections.h"
#include "project/allowed_id_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvr {

namespace fs = std::filesystem;
namespace keys = design_keys;
using keys::KeyPath;
using nlohmann::json;

namespace {

// Messages put the dotted key first, in the same form as the rule faults, so both kinds read
// alike.
Error KeyError(const std::string& key, const std::string& message) {
    return MakeError(ErrorCode::InvalidArgument, key + ": " + message);
}

// Anything that is not null, boolean, number, text or list is reported as an object.
std::string TypeName(const json& v) {
    if (v.is_null())
        return "null";
    if (v.is_boolean())
        return "a boolean";
    if (v.is_number())
        return "a number";
    if (v.is_string())
        return "a text";
    if (v.is_array())
        return "a list";
    return "an object";
}

// Refuses a non-object, and the first key not in known, listing the allowed keys. An empty key
// stands for the whole document and is reported as design.
Result<void> CheckObject(const json& v, const std::string& key,
                         std::span<const std::string_view> known) {
    if (!v.is_object())
        return KeyError(key.empty() ? "design" : key, "must be an object, not " + TypeName(v));
    for (const auto& item : v.items()) {
        if (std::find(known.begin(), known.end(), item.key()) != known.end())
            continue;
        std::string list;
        for (std::string_view k : known)
            list += (list.empty() ? "" : ", ") + std::string(k);
        return KeyError(KeyPath(key, item.key()), "unknown key (known here: " + list + ")");
    }
    return {};
}

Result<bool> GetBool(const json& v, const std::string& key) {
    if (!v.is_boolean())
        return KeyError(key, "must be true or false, not " + TypeName(v));
    return v.get<bool>();
}

Result<std::string> GetString(const json& v, const std::string& key) {
    if (!v.is_string())
        return KeyError(key, "must be a text, not " + TypeName(v));
    return v.get<std::string>();
}

// Only integer JSON numbers pass, and a fraction such as 1.5 is quoted in the message. Unsigned
// values above the int64 maximum are refused before get<int64_t>, so a value like
// 18446744073709551615 cannot turn negative and slip into the range.
Result<std::int64_t> GetInt(const json& v, const std::string& key, std::int64_t min,
                            std::int64_t max) {
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    if (!v.is_number_integer())
        return KeyError(key, "must be a whole number from " + range + ", not " +
                                 (v.is_number() ? v.dump() : TypeName(v)));
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return KeyError(key, v.dump() + " is out of range (" + range + ")");
    const std::int64_t n = v.get<std::int64_t>();
    if (n < min || n > max)
        return KeyError(key, std::to_string(n) + " is out of range (" + range + ")");
    return n;
}

// Relative paths start at the design file's folder.
std::string ResolvePath(const std::string& text, const fs::path& designDir) {
    // lexically_normal folds '.' and '..' without touching the disk, so "../x.bin" under /d/design
    // becomes /d/x.bin.
    fs::path p(text);
    if (p.is_relative())
        p = designDir / p;
    return p.lexically_normal().string();
}

// The whole file a key names; refused when missing, unreadable or empty.
Result<Bytes> ReadNamedFile(const std::string& path, const std::string& key,
                            const DesignFileReader& read) {
    // read is the caller's reader, so a caller can see or replace each open; the reader's error
    // message is kept under the key.
    auto bytes = read(path);
    if (!bytes)
        return KeyError(key, bytes.error().message);
    if (bytes->empty())
        return KeyError(key, path + ": file is empty");
    return std::move(bytes).value();
}

// A text must be a known keyword, and a whole number must be 0 to kFamilyCount - 1; the GetInt
// range message is replaced with one that names family values. Q210-12 is refused whichever way it
// is given.
Result<std::int32_t> ParseFamily(const json& v) {
    const std::string key(keys::kFamily);
    std::int32_t value = 0;
    if (v.is_string()) {
        const auto family = FamilyFromKeyword(v.get<std::string>());
        if (!family) {
            std::string list;
            for (const auto& row : FamilyTable())
                if (!row.keyword.empty())
                    list += (list.empty() ? "" : ", ") + std::string(row.keyword);
            return KeyError(key, "\"" + v.get<std::string>() +
                                     "\" is not a family keyword (keywords: " + list + ")");
        }
        value = *family;
    } else if (v.is_number_integer()) {
        auto n = GetInt(v, key, 0, kFamilyCount - 1);
        if (!n)
            return KeyError(key, v.dump() + " is not a family value (0 to " +
                                     std::to_string(kFamilyCount - 1) + ")");
        value = static_cast<std::int32_t>(*n);
    } else {
        return KeyError(key, "must be a family keyword or value, not " + TypeName(v));
    }
    if (value == ePT_Q210_12)
        return KeyError(key, "Projects for Q210-12 PLC type are not supported.");
    return value;
}

Result<std::int32_t> ParseAfterDownload(const json& v, const std::string& key) {
    // Texts match without regard to case and map to their position, so "plc reset" gives 2;
    // otherwise a whole number from 0 to 3 is taken as it is.
    static constexpr std::array<std::string_view, 4> kTexts = {"Do Nothing", "PLC Run", "PLC Reset",
                                                               "PLC Init"};
    if (v.is_string()) {
        for (std::size_t i = 0; i < kTexts.size(); ++i)
            if (EqualsNoCase(v.get<std::string>(), kTexts[i]))
                return static_cast<std::int32_t>(i);
        return KeyError(key, "\"" + v.get<std::string>() +
                                 "\" is not a command (\"Do Nothing\", \"PLC Run\", "
                                 "\"PLC Reset\", \"PLC Init\" or 0 to 3)");
    }
    auto n = GetInt(v, key, 0, 3);
    if (!n)
        return n.error();
    return static_cast<std::int32_t>(*n);
}

bool Holds(const std::vector<std::string>& list, std::string_view key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

std::string SectionsPath() {
    return KeyPath(keys::kEmbedded, keys::kSections);
}

std::string NamesPath() {
    return KeyPath(keys::kEmbedded, keys::kNames);
}

// Records which sections and names the embedded part supplied, so files, communication and allowed
// IDs can refuse a second source for the same thing.
struct Embedded {
    std::vector<std::string> slotsEmbedded; // slot keys whose contents come from sections
    std::vector<std::string> namesOnly;     // slot keys whose name is stored without a file
    bool favorites = false;
    bool allowedIds = false;
};

// Starts from the project's starting header, so omitted values keep their default bytes, then
// overwrites each given field at its offset. Hex fields must be twice field.size digits. Version
// fields are three signed 16-bit numbers written two bytes apart: [1, 2, 300] writes 1, 2 and 300
// at offset, offset + 2 and offset + 4.
Result<void> ParseHeaderValues(const json& v, clsProject& project) {
    const std::string key = KeyPath(keys::kEmbedded, keys::kHeader);
    auto shape = CheckObject(v, key, keys::kHeaderKeys);
    if (!shape)
        return shape;
    FileHeaderBytes header = StartingHeader(project);
    for (const keys::HeaderValueKey& field : keys::kHeaderValues) {
        if (!v.contains(field.key))
            continue;
        const std::string k = KeyPath(key, field.key);
        const json& value = v.at(field.key);
        if (field.form == keys::HeaderValueForm::Hex) {
            auto text = GetString(value, k);
            if (!text)
                return text.error();
            auto bytes = FromHex(*text, field.size);
            if (!bytes)
                return KeyError(k, "must be " + std::to_string(field.size * 2) + " hex digits");
            std::copy(bytes->begin(), bytes->end(), header.begin() + field.offset);
            continue;
        }
        if (!value.is_array() || value.size() != 3)
            return KeyError(k, "must be a list of three numbers: major, minor, build");
        for (std::size_t i = 0; i < 3; ++i) {
            auto n = GetInt(value[i], k + "[" + std::to_string(i) + "]", -32768, 32767);
            if (!n)
                return n.error();
            WriteI16(header.data() + field.offset + 2 * i, static_cast<std::int16_t>(*n));
        }
    }
    // The header is stored once, only after every given field has parsed.
    project.SetFileHeader(header);
    return {};
}

// known lists the keys allowed at this place, so forced communication can accept its favourites
// key on top of the record fields.
Result<CommSettings> ParseCommRecord(const json& v, const std::string& key,
                                     std::span<const std::string_view> known) {
    auto shape = CheckObject(v, key, known);
    if (!shape)
        return shape.error();
    // The settings dialog's defaults for keys the design leaves out.
    CommSettings c = DefaultCommSettings();
    for (const keys::CommFieldKey& field : keys::kCommRecord) {
        if (!v.contains(field.key))
            continue;
        // Each field has its own range from the key table and is stored through the table's
        // setter.
        auto n = GetInt(v.at(field.key), KeyPath(key, field.key), field.min, field.max);
        if (!n)
            return n.error();
        field.set(c, *n);
    }
    return c;
}

// Names the header stores for sections it does not carry: kept as they are, never resolved
// against a folder nor opened, so no name can bring a file of the disk into the stream.
Result<Embedded> ParseNamesOnly(const json& embeddedObject, Embedded embedded,
                                clsProject& project) {
    // Runs after the sections loop, so a name for a slot that already has a section is refused.
    if (!embeddedObject.contains(keys::kNames))
        return embedded;
    const json& v = embeddedObject.at(keys::kNames);
    const std::string key = NamesPath();
    auto shape = CheckObject(v, key, keys::kSlotKeys);
    if (!shape)
        return shape.error();
    for (const keys::SlotKey& slot : keys::kSlots) {
        if (!v.contains(slot.key))
            continue;
        const std::string k = KeyPath(key, slot.key);
        auto text = GetString(v.at(slot.key), k);
        if (!text)
            return text.error();
        // An empty name is skipped as if it were absent.
        if (text->empty())
            continue;
        if (Holds(embedded.slotsEmbedded, slot.key))
            return KeyError(
                k, "only for a slot without a section (" + KeyPath(SectionsPath(), slot.key) +
                       " is given; its name goes in " + KeyPath(keys::kFiles, slot.key) + ")");
        project.*slot.name = *text;
        // The NameOnly flag makes later checks and messages treat this slot as a stored name, so
        // SlotField reports it under embedded.names.
        project.NameOnly.*slot.nameOnly = true;
        embedded.namesOnly.emplace_back(slot.key);
    }
    return embedded;
}

// Header and unforced communication come first, then sections, then names, because ParseNamesOnly
// consults slotsEmbedded, which the section loop fills.
Result<Embedded> ParseEmbedded(const json& v, const fs::path& designDir, clsProject& project,
                               const DesignFileReader& read) {
    Embedded embedded;
    auto shape = CheckObject(v, std::string(keys::kEmbedded), keys::kEmbeddedKeys);
    if (!shape)
        return shape.error();
    if (v.contains(keys::kHeader)) {
        auto header = ParseHeaderValues(v.at(keys::kHeader), project);
        if (!header)
            return header.error();
    }
    if (v.contains(keys::kUnforcedCommunication)) {
        auto record = ParseCommRecord(v.at(keys::kUnforcedCommunication),
                                      KeyPath(keys::kEmbedded, keys::kUnforcedCommunication),
                                      keys::kCommRecordKeys);
        if (!record)
            return record.error();
        project.SetCommSettings(*record);
    }
    // Without sections, stored names are still parsed.
    if (!v.contains(keys::kSections))
        return ParseNamesOnly(v, embedded, project);
    const json& sections = v.at(keys::kSections);
    const std::string key = SectionsPath();
    auto sectionShape = CheckObject(sections, key, keys::kSectionKeys);
    if (!sectionShape)
        return sectionShape.error();
    for (const auto& item : sections.items()) {
        const std::string k = KeyPath(key, item.key());
        auto text = GetString(item.value(), k);
        if (!text)
            return text.error();
        const std::string path = ResolvePath(*text, designDir);
        auto bytes = ReadNamedFile(path, k, read);
        if (!bytes)
            return bytes.error();
        // CheckObject has already limited the keys to kSectionKeys, so the lookup finds an entry.
        const StreamSectionInfo& section = *FindStreamSection(item.key()); // a known key
        const bool favorites = section.id == StreamSectionId::EthFavorites;
        // One byte counts as no content, except for the favourites.
        if (bytes->size() < 2 && !favorites)
            return KeyError(k, path + ": a section of one byte counts as absent and cannot be "
                                      "embedded");
        (project.*section.fill)(std::move(bytes).value());
        // Favourites and allowed IDs are noted for the duplicate checks; any other section counts
        // as an embedded slot only when a slot entry uses that section.
        if (favorites)
            embedded.favorites = true;
        else if (section.id == StreamSectionId::AllowedPlcIds)
            embedded.allowedIds = true;
        else if (std::ranges::any_of(
                     keys::kSlots, [&](const keys::SlotKey& s) { return s.section == section.id; }))
            embedded.slotsEmbedded.push_back(item.key());
    }
    return ParseNamesOnly(v, embedded, project);
}

// A slot name is either kept for an embedded slot, or must name an existing regular file; such a
// file is not read, only the text is stored.
Result<void> ParseFiles(const json& v, const fs::path& designDir, const Embedded& embedded,
                        clsProject& project) {
    auto shape = CheckObject(v, std::string(keys::kFiles), keys::kSlotKeys);
    if (!shape)
        return shape;
    for (const keys::SlotKey& slot : keys::kSlots) {
        if (!v.contains(slot.key))
            continue;
        const std::string k = KeyPath(keys::kFiles, slot.key);
        auto text = GetString(v.at(slot.key), k);
        if (!text)
            return text.error();
        if (text->empty())
            continue;
        // A slot takes its name from one place only.
        if (Holds(embedded.namesOnly, slot.key))
            return KeyError(k, "given twice (also as " + KeyPath(NamesPath(), slot.key) + ")");
        // An embedded slot keeps the name its file was made from, as an opened design does.
        if (Holds(embedded.slotsEmbedded, slot.key)) {
            project.*slot.name = *text;
            continue;
        }
        // Read from the design's folder, stored as written: the same design made in
        // another folder gives the same file.
        const std::string path = ResolvePath(*text, designDir);
        std::error_code ec;
        // Errors from is_regular_file go to ec, so a bad path gives the not-found message instead
        // of throwing.
        if (!fs::is_regular_file(path, ec))
            return KeyError(k, path + ": file not found");
        project.*slot.name = *text;
    }
    return {};
}

Result<void> ParseOptions(const json& v, clsProject& project) {
    auto shape = CheckObject(v, std::string(keys::kOptions), keys::kOptionsKeys);
    if (!shape)
        return shape;
    // Only the boxes given change; the others keep the project's values.
    for (const keys::OptionFlagKey& option : keys::kOptionFlags) {
        if (!v.contains(option.key))
            continue;
        auto b = GetBool(v.at(option.key), KeyPath(keys::kOptions, option.key));
        if (!b)
            return b.error();
        project.*option.flag = *b;
    }
    if (v.contains(keys::kAfterDownload)) {
        auto op = ParseAfterDownload(v.at(keys::kAfterDownload),
                                     KeyPath(keys::kOptions, keys::kAfterDownload));
        if (!op)
            return op.error();
        project.AfterDownloadPlcOp = *op;
    }
    return {};
}

// Any communication object makes the settings forced; favoritesGiven tells the caller a favourites
// file was read, so it can refuse one that is also embedded.
Result<void> ParseCommunication(const json& v, const fs::path& designDir, bool& favoritesGiven,
                                const DesignFileReader& read, clsProject& project) {
    auto record = ParseCommRecord(v, std::string(keys::kCommunication), keys::kCommunicationKeys);
    if (!record)
        return record.error();
    project.SetCommSettings(*record);
    project.DoNotSetComm = true;
    if (v.contains(keys::kFavoritesFile)) {
        const std::string k = KeyPath(keys::kCommunication, keys::kFavoritesFile);
        auto text = GetString(v.at(keys::kFavoritesFile), k);
        if (!text)
            return text.error();
        // An empty favourites name means none.
        if (!text->empty()) {
            auto bytes = ReadNamedFile(ResolvePath(*text, designDir), k, read);
            if (!bytes)
                return bytes.error();
            project.LetEthFavorites(std::move(bytes).value());
            favoritesGiven = true;
        }
    }
    return {};
}

// IDs must be whole numbers from 0 to kLargestPlcId with no repeats, and their order is kept; [5,
// 5] fails at the second item.
Result<void> ParseAllowedIds(const json& v, clsProject& project) {
    const std::string key(keys::kAllowedPlcIds);
    if (!v.is_array())
        return KeyError(key, "must be a list of numbers, not " + TypeName(v));
    std::vector<std::uint32_t> ids;
    ids.reserve(v.size());
    std::set<std::int64_t> seen;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string k = key + "[" + std::to_string(i) + "]";
        auto id = GetInt(v[i], k, 0, kLargestPlcId);
        if (!id)
            return id.error();
        // The designer's editor keeps each ID once.
        if (!seen.insert(*id).second)
            return KeyError(k, std::to_string(*id) + " is already in the list");
        ids.push_back(static_cast<std::uint32_t>(*id));
    }
    project.LetAllowedPlcIds(AllowedIdsToBytes(ids));
    return {};
}

} // namespace

Result<clsProject> DesignFromJson(const json& doc, const fs::path& designDir) {
    // This form reads files straight from disk.
    return DesignFromJson(doc, designDir,
                          [](const std::string& path) { return ReadWholeFile(path); });
}

Result<clsProject> DesignFromJson(const json& doc, const fs::path& designDir,
                                  const DesignFileReader& read) {
    auto shape = CheckObject(doc, "", keys::kTopLevelKeys);
    if (!shape)
        return shape.error();

    clsProject project;
    // The default family is set first, so a design without a family key still has a type for the
    // rules.
    project.SetPlcType(kDefaultFamily);
    project.NamesFolder = designDir;
    if (doc.contains(keys::kFamily)) {
        auto family = ParseFamily(doc.at(keys::kFamily));
        if (!family)
            return family.error();
        project.SetPlcType(*family);
    }

    // Embedded stays empty when there is no embedded part, so the duplicate checks below find
    // nothing.
    Embedded embedded;
    if (doc.contains(keys::kEmbedded)) {
        auto parsed = ParseEmbedded(doc.at(keys::kEmbedded), designDir, project, read);
        if (!parsed)
            return parsed.error();
        embedded = std::move(parsed).value();
    }
    if (doc.contains(keys::kFiles)) {
        auto files = ParseFiles(doc.at(keys::kFiles), designDir, embedded, project);
        if (!files)
            return files.error();
    }
    // Each text field is copied as given; any JSON string, even an empty one, is accepted.
    for (const keys::TextFieldKey& name : keys::kTextFields) {
        if (!doc.contains(name.key))
            continue;
        auto text = GetString(doc.at(name.key), std::string(name.key));
        if (!text)
            return text.error();
        project.*name.field = *text;
    }
    if (doc.contains(keys::kOptions)) {
        auto options = ParseOptions(doc.at(keys::kOptions), project);
        if (!options)
            return options.error();
    }
    // A null communication counts as no forced settings. Forced settings and embedded unforced
    // settings exclude each other, since both set the same record through SetCommSettings.
    if (doc.contains(keys::kCommunication) && !doc.at(keys::kCommunication).is_null()) {
        if (doc.contains(keys::kEmbedded) &&
            doc.at(keys::kEmbedded).contains(keys::kUnforcedCommunication))
            return KeyError(KeyPath(keys::kEmbedded, keys::kUnforcedCommunication),
                            "only for a design without forced communication settings");
        bool favoritesGiven = false;
        auto comm = ParseCommunication(doc.at(keys::kCommunication), designDir, favoritesGiven,
                                       read, project);
        if (!comm)
            return comm.error();
        // Checked after parsing, because only then is it known whether a non-empty favourites name
        // was read.
        if (favoritesGiven && embedded.favorites)
            return KeyError(
                KeyPath(keys::kCommunication, keys::kFavoritesFile),
                "given twice (also as " +
                    KeyPath(SectionsPath(), SectionInfo(StreamSectionId::EthFavorites).key) + ")");
    }
    if (doc.contains(keys::kAllowedPlcIds)) {
        if (embedded.allowedIds)
            return KeyError(
                std::string(keys::kAllowedPlcIds),
                "given twice (also as " +
                    KeyPath(SectionsPath(), SectionInfo(StreamSectionId::AllowedPlcIds).key) + ")");
        auto ids = ParseAllowedIds(doc.at(keys::kAllowedPlcIds), project);
        if (!ids)
            return ids.error();
    }

    // Shape and values are checked first; the rule check then sees the whole project and lists all
    // its faults at once.
    auto rules = CheckDesignRules(project);
    if (!rules)
        return rules.error();
    return project;
}

// When filesRead is given, each path the reader opens is appended in order. Slot files are only
// tested for existence and the design file itself is read directly, so neither is added.
Result<clsProject> LoadDesignFile(const fs::path& designFile, std::vector<fs::path>* filesRead) {
    auto bytes = ReadWholeFile(designFile);
    if (!bytes)
        return MakeError(ErrorCode::InvalidArgument, bytes.error().message);
    json doc;
    try {
        doc = json::parse(bytes->begin(), bytes->end());
    } catch (const json::parse_error& e) {
        return MakeError(ErrorCode::InvalidArgument,
                         designFile.string() + ": not valid JSON (" + e.what() + ")");
    }
    std::error_code ec;
    // If the absolute path cannot be made, the given path is used, so relative names then resolve
    // against its own parent.
    fs::path absolute = fs::absolute(designFile, ec);
    if (ec)
        absolute = designFile;
    auto project = DesignFromJson(doc, absolute.parent_path(), [&](const std::string& path) {
        if (filesRead != nullptr)
            filesRead->emplace_back(path);
        return ReadWholeFile(path);
    });
    if (!project) {
        // Each fault on its own line, each with the file in front.
        const std::string& faults = project.error().message;
        std::string message;
        // The loop also runs when start equals the size, so a message that ends in '\n' gives a
        // last line holding only the prefix. Example: "a: x\nb: y" becomes two lines, each
        // beginning with the design file's name.
        for (std::size_t start = 0; start <= faults.size();) {
            const std::size_t end = std::min(faults.find('\n', start), faults.size());
            message += (start == 0 ? "" : "\n") + VisibleText(designFile.string()) + ": " +
                       faults.substr(start, end - start);
            start = end + 1;
        }
        return MakeError(project.error().code, message);
    }
    return project;
}

} // namespace kvr
