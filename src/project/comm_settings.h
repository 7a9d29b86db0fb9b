#pragma once
// The 16-byte communication settings record a download file can force on the field tool.

#include "base/bytes.h"

#include <array>
#include <cstdint>

namespace kvr {

inline constexpr std::size_t kCommSettingsSize = 16;

// Values of CommSettings::ConnectionType; any other value means nothing.
inline constexpr std::uint8_t kConnectionSerial = 0;
inline constexpr std::uint8_t kConnectionEthernet = 1; // through the favourites list
inline constexpr std::uint8_t kConnectionTcpListen = 2;

struct CommSettings {
    std::int32_t Baudrate = 0;
    std::int32_t TimeOut = 0;
    std::int16_t EthernetLocalPort = 0;
    std::int16_t EthernetFavoritesID = 0;
    std::uint8_t NumRetries = 0;
    std::uint8_t CommPort = 0;
    std::uint8_t ConnectionType = 0; // 0 serial, 1 Ethernet (favourites), 2 TCP/IP listen
    std::uint8_t NetworkID = 0;      // 0: direct connection

    bool operator==(const CommSettings&) const = default;

    std::array<std::uint8_t, kCommSettingsSize> ToBytes() const;
    // p must point at 16 readable bytes.
    static CommSettings FromBytes(const std::uint8_t* p);
};

} // namespace kvr
