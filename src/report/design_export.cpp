#include "report/design_export.h"

#include "base/hex.h"
#include "base/visible_text.h"
#include "design_json/design_fields_json.h"
#include "design_json/design_json.h"
#include "design_json/design_keys.h"
#include "dlfile/download_file.h"
#include "dlfile/stream_layout.h"
#include "project/allowed_id_list.h"

#include <set>

namespace kvr {

using nlohmann::ordered_json;

namespace {

namespace keys = design_keys;

// The table's keys as the document's.
std::string Key(std::string_view key) {
    return std::string(key);
}

ordered_json CommRecordJson(const CommSettings& c) {
    ordered_json j;
    AddCommRecordFields(j, c);
    return j;
}

ordered_json HeaderJson(const FileHeaderBytes& h) {
    ordered_json j;
    for (const keys::HeaderValueKey& field : keys::kHeaderValues) {
        const std::uint8_t* at = &h[field.offset];
        if (field.form == keys::HeaderValueForm::Hex)
            j[Key(field.key)] = ToHex(ByteView(at, field.size));
        else
            j[Key(field.key)] =
                ordered_json::array({ReadI16(at), ReadI16(at + 2), ReadI16(at + 4)});
    }
    return j;
}

// Whether the design embeds the section, extracted beside it.
bool IsEmbeddedSection(const OpenedFile& file,
                       const std::map<StreamSectionId, std::string>& sectionFiles,
                       StreamSectionId id) {
    if (!sectionFiles.contains(id))
        return false;
    // A one-byte content counts as absent in a design; only the favourites embed it.
    return file.layout.Section(id).length() >= 2 || id == StreamSectionId::EthFavorites;
}

} // namespace

ordered_json ExportDesign(const OpenedFile& file,
                          const std::map<StreamSectionId, std::string>& sectionFiles) {
    const clsProject& p = file.project;
    ordered_json j;

    const FamilyInfo* family = FindFamily(p.PlcType());
    if (family != nullptr && !family->keyword.empty())
        j[Key(keys::kFamily)] = std::string(family->keyword);
    else
        j[Key(keys::kFamily)] = p.PlcType();

    // A slot's name is an input only where the file carries its section, and then the
    // embedded section is read in its place; any other name is stored as it is, never opened.
    ordered_json files = ordered_json::object();
    ordered_json namesOnly = ordered_json::object();
    for (const keys::SlotKey& slot : keys::kSlots) {
        const std::string& name = p.*slot.name;
        if (name.empty())
            continue;
        if (!IsEmbeddedSection(file, sectionFiles, slot.section))
            namesOnly[Key(slot.key)] = name;
        // The enhanced families take the fonts name from their MISC folder on every make.
        else if (!(slot.kind == SlotKind::Fonts && IsEnhancedFamily(p.PlcType())))
            files[Key(slot.key)] = name;
    }
    j[Key(keys::kFiles)] = files;
    for (const keys::TextFieldKey& text : keys::kTextFields)
        j[Key(text.key)] = p.*text.field;

    ordered_json options;
    AddOptionFlags(options, p);
    options[Key(keys::kAfterDownload)] =
        AfterDownloadText(p.AfterDownloadPlcOp).empty()
            ? ordered_json(p.AfterDownloadPlcOp)
            : ordered_json(AfterDownloadText(p.AfterDownloadPlcOp));
    j[Key(keys::kOptions)] = options;

    auto fileOf = [&](StreamSectionId id) -> const std::string* {
        auto it = sectionFiles.find(id);
        return it == sectionFiles.end() ? nullptr : &it->second;
    };
    const std::string* favorites = fileOf(StreamSectionId::EthFavorites);

    if (p.DoNotSetComm) {
        ordered_json comm = CommRecordJson(p.GetCommSettings());
        if (favorites != nullptr)
            comm[Key(keys::kFavoritesFile)] = *favorites;
        j[Key(keys::kCommunication)] = comm;
    } else {
        j[Key(keys::kCommunication)] = nullptr;
    }

    // A list a design file can state: whole IDs, each once. Any other list (made by other
    // tools) travels as an embedded section, byte for byte.
    const Bytes& ids = p.AllowedPlcIds();
    ordered_json list = ordered_json::array();
    std::set<std::uint32_t> seen;
    bool idsAsList = ids.size() % 4 == 0;
    for (std::uint32_t id : AllowedIdsFromBytes(ids)) {
        idsAsList = idsAsList && seen.insert(id).second;
        list.push_back(id);
    }
    if (idsAsList)
        j[Key(keys::kAllowedPlcIds)] = list;

    ordered_json embedded;
    ordered_json sections = ordered_json::object();
    for (const auto& [id, name] : sectionFiles) {
        if (id == StreamSectionId::EthFavorites && p.DoNotSetComm)
            continue; // carried by communication.ethernetFavoritesFile
        if (id == StreamSectionId::AllowedPlcIds && idsAsList)
            continue; // carried by allowedPlcIds
        if (IsEmbeddedSection(file, sectionFiles, id))
            sections[std::string(SectionInfo(id).key)] = name;
    }
    embedded[Key(keys::kSections)] = sections;
    if (!namesOnly.empty())
        embedded[Key(keys::kNames)] = namesOnly;
    embedded[Key(keys::kHeader)] = HeaderJson(StartingHeader(p));
    if (!p.DoNotSetComm && !(p.GetCommSettings() == CommSettings{}))
        embedded[Key(keys::kUnforcedCommunication)] = CommRecordJson(p.GetCommSettings());
    j[Key(keys::kEmbedded)] = embedded;
    return j;
}

std::map<StreamSectionId, std::string> ExtractedSectionFiles(const StreamLayout& layout) {
    std::map<StreamSectionId, std::string> files;
    for (const StreamSection& s : layout.sections)
        if (s.length() > 0)
            files[s.id] = std::string(SectionInfo(s.id).key) + ".bin";
    return files;
}

namespace {

// A note is one line: several faults are joined, and what a name holds is shown visibly.
std::string OneLine(const std::string& message) {
    std::string joined;
    for (std::size_t from = 0; from <= message.size();) {
        const std::size_t end = std::min(message.find('\n', from), message.size());
        if (!joined.empty())
            joined += "; ";
        joined += VisibleText(std::string_view(message).substr(from, end - from));
        from = end + 1;
    }
    return joined;
}

} // namespace

std::optional<std::string> WhyNotMadeAgain(const OpenedFile& file,
                                           std::array<Bytes, kStreamSectionCount>* copies) {
    const auto sectionFiles = ExtractedSectionFiles(file.layout);
    // A folder that is never touched: every name the design gives resolves inside it and
    // is answered from the stream.
    const std::filesystem::path folder = "/nonexistent/zdc-extract";
    std::map<std::string, StreamSectionId> contents;
    for (const auto& [id, name] : sectionFiles)
        contents[(folder / name).lexically_normal().string()] = id;
    const auto read = [&](const std::string& path) -> Result<Bytes> {
        const auto it = contents.find(path);
        if (it == contents.end())
            return MakeError(ErrorCode::NotFound, "File not found: \"" + path + "\".");
        const StreamSection& s = file.layout.Section(it->second);
        if (copies != nullptr) {
            Bytes& copy = (*copies)[static_cast<std::size_t>(it->second)];
            if (copy.size() == s.length())
                return std::move(copy);
        }
        const Bytes& held = file.sections[static_cast<std::size_t>(it->second)];
        if (held.size() != s.length())
            return MakeError(ErrorCode::NotFound, "File not found: \"" + path + "\".");
        return held;
    };
    auto design = DesignFromJson(nlohmann::json::parse(ExportDesign(file, sectionFiles).dump()),
                                 folder, read);
    if (!design)
        return OneLine(design.error().message);
    // The build of a make itself, with a program folder that holds no MISC files: what the
    // design alone makes refused.
    if (auto made = CheckMakeDownloadFile(*design, folder); !made)
        return OneLine(made.error().message);
    return std::nullopt;
}

} // namespace kvr
