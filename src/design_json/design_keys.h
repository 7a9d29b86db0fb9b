#pragma once
// The keys of the design file, a table per object, each in the order extract writes them.
// The reader accepts exactly these keys, extract writes them, and the file report shows the
// design's fields under the same ones: a key is spelled here and nowhere else (the keys of
// embedded.sections are those of the stream's table of sections).

#include "dlfile/stream_layout.h"
#include "project/family_offer.h"
#include "project/project.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kvr::design_keys {

namespace detail {

template <typename Row, std::size_t N>
constexpr std::array<std::string_view, N> KeysOf(const Row (&rows)[N]) {
    std::array<std::string_view, N> keys{};
    for (std::size_t i = 0; i < N; ++i)
        keys[i] = rows[i].key;
    return keys;
}

template <std::size_t N, typename... More>
constexpr std::array<std::string_view, N + sizeof...(More)>
Append(const std::array<std::string_view, N>& keys, More... more) {
    std::array<std::string_view, N + sizeof...(More)> all{};
    for (std::size_t i = 0; i < N; ++i)
        all[i] = keys[i];
    std::size_t i = N;
    ((all[i++] = more), ...);
    return all;
}

} // namespace detail

// The top level.
inline constexpr std::string_view kFamily = "family";
inline constexpr std::string_view kFiles = "files";
inline constexpr std::string_view kOptions = "options";
inline constexpr std::string_view kCommunication = "communication";
inline constexpr std::string_view kAllowedPlcIds = "allowedPlcIds";
inline constexpr std::string_view kEmbedded = "embedded";

// Names the header carries as they are given, at the top level.
struct TextFieldKey {
    std::string_view key;
    std::string clsProject::*field;
};
inline constexpr TextFieldKey kTextFields[] = {
    {"dtFileName", &clsProject::DT_FileName},
    {"oprndsFileName", &clsProject::OprndsFileName},
};

inline constexpr std::array kTopLevelKeys = {
    kFamily,  kFiles,         kTextFields[0].key, kTextFields[1].key,
    kOptions, kCommunication, kAllowedPlcIds,     kEmbedded,
};
static_assert(std::size(kTextFields) == 2, "every text field is a top-level key");

// The input slots: the keys of files and of embedded.names. Each slot's key is also the key
// of its section in embedded.sections.
struct SlotKey {
    std::string_view key;
    SlotKind kind;
    StreamSectionId section;
    std::string clsProject::*name;
    bool clsProject::NamesOnly::*nameOnly;
};
inline constexpr SlotKey kSlots[] = {
    {"application", SlotKind::App, StreamSectionId::Application, &clsProject::AppFileName,
     &clsProject::NamesOnly::app},
    {"os", SlotKind::Os, StreamSectionId::Os, &clsProject::OsFileName, &clsProject::NamesOnly::os},
    {"boot", SlotKind::Boot, StreamSectionId::Boot, &clsProject::BootFileName,
     &clsProject::NamesOnly::boot},
    {"binaryLibrary", SlotKind::Fpga, StreamSectionId::Fpga, &clsProject::FpgaFileName,
     &clsProject::NamesOnly::fpga},
    {"fonts", SlotKind::Fonts, StreamSectionId::Fonts, &clsProject::FontsFileName,
     &clsProject::NamesOnly::fonts},
};
static_assert(
    [] {
        for (const SlotKey& slot : kSlots)
            if (slot.key != SectionInfo(slot.section).key)
                return false;
        return true;
    }(),
    "a slot's key is its section's key");
inline constexpr auto kSlotKeys = detail::KeysOf(kSlots);

// The slot of a kind; every kind has one.
constexpr const SlotKey& SlotOf(SlotKind kind) {
    for (const SlotKey& slot : kSlots)
        if (slot.kind == kind)
            return slot;
    return kSlots[0];
}
static_assert(
    [] {
        for (SlotKind kind :
             {SlotKind::App, SlotKind::Os, SlotKind::Boot, SlotKind::Fpga, SlotKind::Fonts})
            if (SlotOf(kind).kind != kind)
                return false;
        return true;
    }(),
    "every slot kind has its key");

// The key of a name the design stores, a slot's or a text field's; empty for any other field.
constexpr std::string_view NameKeyOf(std::string clsProject::*name) {
    for (const SlotKey& slot : kSlots)
        if (slot.name == name)
            return slot.key;
    for (const TextFieldKey& text : kTextFields)
        if (text.field == name)
            return text.key;
    return {};
}

// options: the check boxes, then the after-download command.
struct OptionFlagKey {
    std::string_view key;
    bool clsProject::*flag;
};
inline constexpr OptionFlagKey kOptionFlags[] = {
    {"syncRtc", &clsProject::SyncRTC},
    {"backupDlus", &clsProject::BurnApp},
    {"withUpload", &clsProject::WithUpload},
    {"userPrompt", &clsProject::UserPrompt},
    {"allowTaskSelection", &clsProject::AllowSelectTask},
    {"withDataTables", &clsProject::WithDataTables},
};
inline constexpr std::string_view kAfterDownload = "afterDownload";
inline constexpr auto kOptionsKeys = detail::Append(detail::KeysOf(kOptionFlags), kAfterDownload);

// The key of a check box; empty for a flag outside the table.
constexpr std::string_view OptionKeyOf(bool clsProject::*flag) {
    for (const OptionFlagKey& option : kOptionFlags)
        if (option.flag == flag)
            return option.key;
    return {};
}

// The communication record, forced (communication) or not (embedded.unforcedCommunication).
// Each field takes the whole range of its type in the record.
struct CommFieldKey {
    std::string_view key;
    std::int64_t min;
    std::int64_t max;
    std::int64_t (*get)(const CommSettings&);
    void (*set)(CommSettings&, std::int64_t);
};

namespace detail {

template <auto field> constexpr CommFieldKey CommField(std::string_view key) {
    using Value = std::remove_cvref_t<decltype(std::declval<CommSettings&>().*field)>;
    return {key, std::numeric_limits<Value>::min(), std::numeric_limits<Value>::max(),
            [](const CommSettings& c) -> std::int64_t { return c.*field; },
            [](CommSettings& c, std::int64_t n) { c.*field = static_cast<Value>(n); }};
}

} // namespace detail

inline constexpr std::string_view kConnectionType = "connectionType";
inline constexpr CommFieldKey kCommRecord[] = {
    detail::CommField<&CommSettings::Baudrate>("baudrate"),
    detail::CommField<&CommSettings::TimeOut>("timeOut"),
    detail::CommField<&CommSettings::EthernetLocalPort>("ethernetLocalPort"),
    detail::CommField<&CommSettings::EthernetFavoritesID>("ethernetFavoritesId"),
    detail::CommField<&CommSettings::NumRetries>("numRetries"),
    detail::CommField<&CommSettings::CommPort>("commPort"),
    detail::CommField<&CommSettings::ConnectionType>(kConnectionType),
    detail::CommField<&CommSettings::NetworkID>("networkId"),
};
inline constexpr auto kCommRecordKeys = detail::KeysOf(kCommRecord);
// The forced settings also name the favourites file the design takes whole.
inline constexpr std::string_view kFavoritesFile = "ethernetFavoritesFile";
inline constexpr auto kCommunicationKeys = detail::Append(kCommRecordKeys, kFavoritesFile);

// embedded: what an opened design holds besides its inputs.
inline constexpr std::string_view kSections = "sections";
inline constexpr std::string_view kNames = "names";
inline constexpr std::string_view kHeader = "header";
inline constexpr std::string_view kUnforcedCommunication = "unforcedCommunication";
inline constexpr std::array kEmbeddedKeys = {kSections, kNames, kHeader, kUnforcedCommunication};

// embedded.sections: one key per section of the stream.
inline constexpr auto kSectionKeys = detail::KeysOf(kStreamSections);

// embedded.header: the header values only reading input files sets.
enum class HeaderValueForm {
    Hex,     // size bytes as hex digits
    Version, // three 16-bit numbers: major, minor, build
};
struct HeaderValueKey {
    std::string_view key;
    HeaderValueForm form;
    std::size_t offset;
    std::size_t size;
};
inline constexpr std::size_t kVersionSize = 6;
inline constexpr HeaderValueKey kHeaderValues[] = {
    {"osPrefix", HeaderValueForm::Hex, layout::kOsPrefix, layout::kPrefixSize},
    {"bootPrefix", HeaderValueForm::Hex, layout::kBootPrefix, layout::kPrefixSize},
    {"binaryLibraryPrefix", HeaderValueForm::Hex, layout::kFpgaPrefix, layout::kPrefixSize},
    {"osVersion", HeaderValueForm::Version, layout::kOsVersion, kVersionSize},
    {"bootVersion", HeaderValueForm::Version, layout::kBootVersion, kVersionSize},
    {"binaryLibraryVersion", HeaderValueForm::Version, layout::kFpgaVersion, kVersionSize},
    {"fontsVersion", HeaderValueForm::Version, layout::kFontsVersion, kVersionSize},
    {"reserved6", HeaderValueForm::Hex, layout::kReserved6, layout::kReserved6Size},
    {"reserved1874", HeaderValueForm::Hex, layout::kReserved1874, layout::kReserved1874Size},
    {"reserved1880", HeaderValueForm::Hex, layout::kReserved1880, layout::kReserved1880Size},
};
inline constexpr auto kHeaderKeys = detail::KeysOf(kHeaderValues);

// Every object of the design file with its keys: "within.key" is its place, within empty
// for an object at the top level and both empty for the top level itself.
struct DesignObject {
    std::string_view within;
    std::string_view key;
    std::span<const std::string_view> keys;
};
inline constexpr DesignObject kDesignObjects[] = {
    {{}, {}, kTopLevelKeys},
    {{}, kFiles, kSlotKeys},
    {{}, kOptions, kOptionsKeys},
    {{}, kCommunication, kCommunicationKeys},
    {{}, kEmbedded, kEmbeddedKeys},
    {kEmbedded, kSections, kSectionKeys},
    {kEmbedded, kNames, kSlotKeys},
    {kEmbedded, kHeader, kHeaderKeys},
    {kEmbedded, kUnforcedCommunication, kCommRecordKeys},
};

// "outer.key" as messages name a key; the key alone at the top level.
std::string KeyPath(std::string_view outer, std::string_view key);
// Where the object lies: "embedded.header"; empty for the top level.
std::string PathOf(const DesignObject& object);

} // namespace kvr::design_keys
