// The communication record as the settings dialog left it in its file.

#include "comm_settings_file.h"

#include "profile_writer.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace kvr {
namespace {

constexpr const char* kSection = "KorComGui2";

// One key of the section: its name, the value a missing key reads as, the range of its field
// in the record, and how the record holds it.
struct Field {
    const char* key;
    std::int64_t defaultValue;
    std::int64_t min;
    std::int64_t max;
    std::int64_t (*get)(const CommSettings&);
    void (*set)(CommSettings&, std::int64_t);
};

template <auto Member> constexpr Field MakeField(const char* key, std::int64_t defaultValue) {
    using T = std::remove_cvref_t<decltype(std::declval<CommSettings&>().*Member)>;
    return {key,
            defaultValue,
            std::numeric_limits<T>::min(),
            std::numeric_limits<T>::max(),
            [](const CommSettings& s) { return static_cast<std::int64_t>(s.*Member); },
            [](CommSettings& s, std::int64_t v) { s.*Member = static_cast<T>(v); }};
}

// The keys in the order they are read, which is also the order a refusal is found in; the
// dialog writes the same keys.
constexpr Field kFields[] = {
    MakeField<&CommSettings::Baudrate>("Baudrate", 9600),
    MakeField<&CommSettings::TimeOut>("TimeOut", 1000),
    MakeField<&CommSettings::NumRetries>("NumRetries", 3),
    MakeField<&CommSettings::CommPort>("CommPort", 1),
    MakeField<&CommSettings::EthernetLocalPort>("EthernetLocalPort", 0),
    MakeField<&CommSettings::ConnectionType>("ConnectionType", 0),
    MakeField<&CommSettings::NetworkID>("NetworkID", 0),
    MakeField<&CommSettings::EthernetFavoritesID>("EthernetFavoritesID", 2),
};

Error Refusal(const std::filesystem::path& path, const Field& field, const std::string& text,
              const std::string& why) {
    return MakeError(ErrorCode::BadInput, "The communication settings file \"" + path.string() +
                                              "\" holds \"" + text + "\" for \"" + field.key +
                                              "\", which " + why + ".");
}

// Decimal text only: an optional sign and digits, nothing else.
Result<std::int64_t> ReadField(const std::filesystem::path& path, const Field& field) {
    const std::string text =
        GetPrivateProfileString(kSection, field.key, std::to_string(field.defaultValue), path);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range)
        return Refusal(path, field, text, "is too large");
    if (ec != std::errc{} || end != last || first == last)
        return Refusal(path, field, text, "is not a decimal number");
    if (value < field.min || value > field.max)
        return Refusal(path, field, text,
                       "does not fit (" + std::to_string(field.min) + " to " +
                           std::to_string(field.max) + ")");
    return value;
}

} // namespace

CommSettings DefaultCommSettings() {
    CommSettings settings;
    for (const Field& field : kFields)
        field.set(settings, field.defaultValue);
    return settings;
}

Result<CommSettings> ReadCommSettingsFile(const std::filesystem::path& path) {
    // A missing file gives the defaults; a FIFO, a device or a folder in its place is
    // refused rather than read as empty.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return MakeError(ErrorCode::BadInput, "The communication settings file \"" + path.string() +
                                                  "\" is not a file.");
    CommSettings settings;
    for (const Field& field : kFields) {
        Result<std::int64_t> value = ReadField(path, field);
        if (!value)
            return value.error();
        field.set(settings, *value);
    }
    return settings;
}

std::string WithCommSettings(const std::string& text, const CommSettings& settings) {
    ProfileEntries entries;
    for (const Field& field : kFields)
        entries.emplace_back(field.key, std::to_string(field.get(settings)));
    return SetProfileEntries(text, kSection, entries);
}

} // namespace kvr
