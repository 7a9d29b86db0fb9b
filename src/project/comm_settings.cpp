/*
 * Writes and reads the 16-byte settings record field by field at fixed offsets: two 32-bit values
 * at 0 and 4, two 16-bit values at 8 and 10, then one byte each at 12 to 15. ToBytes and FromBytes
 * use the same offsets, so a record read back equals the one written.
 */
#include "comm_settings.h"

namespace kvr {

std::array<std::uint8_t, kCommSettingsSize> CommSettings::ToBytes() const {
    std::array<std::uint8_t, kCommSettingsSize> b{};
    WriteI32(&b[0], Baudrate);
    WriteI32(&b[4], TimeOut);
    WriteI16(&b[8], EthernetLocalPort);
    WriteI16(&b[10], EthernetFavoritesID);
    b[12] = NumRetries;
    b[13] = CommPort;
    b[14] = ConnectionType;
    b[15] = NetworkID;
    return b;
}

CommSettings CommSettings::FromBytes(const std::uint8_t* p) {
    CommSettings c;
    c.Baudrate = ReadI32(p);
    c.TimeOut = ReadI32(p + 4);
    c.EthernetLocalPort = ReadI16(p + 8);
    c.EthernetFavoritesID = ReadI16(p + 10);
    c.NumRetries = p[12];
    c.CommPort = p[13];
    c.ConnectionType = p[14];
    c.NetworkID = p[15];
    return c;
}

} // namespace kvr
