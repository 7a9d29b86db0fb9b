// The communication record as the settings dialog left it in its file.

#include "comm_settings_file.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace kvr {
namespace {

constexpr const char* kSection = "KorComGui2";

struct Field {
    const char* key;
    const char* defaultText;
    std::int64_t min;
    std::int64_t max;
};

template <class T> constexpr Field MakeField(const char* key, const char* defaultText) {
    return {key, defaultText, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

Error Refusal(const std::filesystem::path& path, const Field& field, const std::string& text,
              const std::string& why) {
    return MakeError(ErrorCode::BadInput, "The communication settings file \"" + path.string() +
                                              "\" holds \"" + text + "\" for \"" + field.key +
                                              "\", which " + why + ".");
}

// Decimal text only: an optional sign and digits, nothing else.
Result<std::int64_t> ReadField(const std::filesystem::path& path, const Field& field) {
    const std::string text = GetPrivateProfileString(kSection, field.key, field.defaultText, path);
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
    settings.Baudrate = 9600;
    settings.TimeOut = 1000;
    settings.EthernetLocalPort = 0;
    settings.EthernetFavoritesID = 2;
    settings.NumRetries = 3;
    settings.CommPort = 1;
    settings.ConnectionType = 0;
    settings.NetworkID = 0;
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
    // Read order of the dialog's keys; each lands in its field of the record.
    const Field baudrate = MakeField<std::int32_t>("Baudrate", "9600");
    const Field timeOut = MakeField<std::int32_t>("TimeOut", "1000");
    const Field numRetries = MakeField<std::uint8_t>("NumRetries", "3");
    const Field commPort = MakeField<std::uint8_t>("CommPort", "1");
    const Field localPort = MakeField<std::int16_t>("EthernetLocalPort", "0");
    const Field connectionType = MakeField<std::uint8_t>("ConnectionType", "0");
    const Field networkId = MakeField<std::uint8_t>("NetworkID", "0");
    const Field favoritesId = MakeField<std::int16_t>("EthernetFavoritesID", "2");

    CommSettings settings;
    struct Target {
        const Field& field;
        void (*store)(CommSettings&, std::int64_t);
    };
    const Target targets[] = {
        {baudrate,
         [](CommSettings& s, std::int64_t v) { s.Baudrate = static_cast<std::int32_t>(v); }},
        {timeOut,
         [](CommSettings& s, std::int64_t v) { s.TimeOut = static_cast<std::int32_t>(v); }},
        {numRetries,
         [](CommSettings& s, std::int64_t v) { s.NumRetries = static_cast<std::uint8_t>(v); }},
        {commPort,
         [](CommSettings& s, std::int64_t v) { s.CommPort = static_cast<std::uint8_t>(v); }},
        {localPort, [](CommSettings& s,
                       std::int64_t v) { s.EthernetLocalPort = static_cast<std::int16_t>(v); }},
        {connectionType,
         [](CommSettings& s, std::int64_t v) { s.ConnectionType = static_cast<std::uint8_t>(v); }},
        {networkId,
         [](CommSettings& s, std::int64_t v) { s.NetworkID = static_cast<std::uint8_t>(v); }},
        {favoritesId, [](CommSettings& s,
                         std::int64_t v) { s.EthernetFavoritesID = static_cast<std::int16_t>(v); }},
    };
    for (const Target& target : targets) {
        Result<std::int64_t> value = ReadField(path, target.field);
        if (!value)
            return value.error();
        target.store(settings, *value);
    }
    return settings;
}

} // namespace kvr
