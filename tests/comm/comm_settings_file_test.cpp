/*
 * Tests reading the dialog's settings file into a CommSettings record. An absent file or section
 * gives the defaults, and anything that is not a regular file fails with BadInput. Each key of the
 * [KorComGui2] section lands in its field up to the field's width, and a value that does not parse
 * exactly fails with a message naming key, value and path.
 */
#include "comm/comm_settings_file.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

using test::TempDir;
using test::WriteFile;

// Builds the expected record in the aggregate's field order, so a case reads as baud, time-out,
// local port, favorites ID, retries, port, type and network ID.
CommSettings Record(std::int32_t baud, std::int32_t timeOut, std::int16_t localPort,
                    std::int16_t favoritesId, std::uint8_t retries, std::uint8_t port,
                    std::uint8_t type, std::uint8_t netId) {
    return CommSettings{baud, timeOut, localPort, favoritesId, retries, port, type, netId};
}

// The record expected when a key or the whole section is absent: 9600 baud, 1000 time-out,
// favorites ID 2, 3 retries, port 1, and every other field 0.
const CommSettings kDefaults = Record(9600, 1000, 0, 2, 3, 1, 0, 0);

TEST(ReadCommSettingsFile, MissingFileOrSectionGivesTheDefaults) {
    TempDir dir;
    auto missing = ReadCommSettingsFile(dir / "absent.ini");
    ASSERT_TRUE(missing) << missing.error().message;
    EXPECT_EQ(*missing, kDefaults);
    EXPECT_EQ(DefaultCommSettings(), kDefaults);

    // A bad Baudrate in another section is never parsed, so the read still succeeds with the
    // defaults.
    const auto other = WriteFile(dir / "other.ini", "[Elsewhere]\nBaudrate=abc\n");
    auto noSection = ReadCommSettingsFile(other);
    ASSERT_TRUE(noSection) << noSection.error().message;
    EXPECT_EQ(*noSection, kDefaults);
}

// The dialog's file replaced by a FIFO or a device is refused, never waited on.
TEST(ReadCommSettingsFile, WhatIsNotAFileIsRefusedAtOnce) {
    TempDir dir;
    const auto fifo = dir / "KorComGui2.ini";
    // Starts as a success so that the ASSERT_FALSE below passes only if the read inside the
    // callback ran and failed.
    Result<CommSettings> read = DefaultCommSettings();
    ASSERT_TRUE(test::ReturnsWithoutAWriter(fifo, [&] { read = ReadCommSettingsFile(fifo); }));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, ErrorCode::BadInput);
    EXPECT_NE(read.error().message.find(fifo.string()), std::string::npos);
    // A character device is refused as well.
    EXPECT_FALSE(ReadCommSettingsFile("/dev/zero"));

    // The single lookup answers as for a missing file.
    std::string value;
    ASSERT_TRUE(test::ReturnsWithoutAWriter(dir / "other.ini", [&] {
        value = GetPrivateProfileString("KorComGui2", "Baudrate", "9600", dir / "other.ini");
    }));
    EXPECT_EQ(value, "9600");
}

// One accepted file: body follows a [KorComGui2] header line, and name becomes the test's name.
struct SettingsCase {
    const char* name;
    const char* body;
    CommSettings expected;
};
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadsEachConnectionType : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ReadsEachConnectionType, FieldsLandInTheRecord) {
    TempDir dir;
    const auto path =
        WriteFile(dir / "KorComGui2.ini", std::string("[KorComGui2]\n") + GetParam().body);
    auto read = ReadCommSettingsFile(path);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, GetParam().expected);
}

// Keys left out keep their defaults, as the ethernet and tcpListen rows show. widthLimits puts
// each field at an end of its type, writes the lowest int32 as -2147483647 - 1 to keep the literal
// an int, and shows that a leading plus is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadsEachConnectionType,
    ::testing::Values(
        SettingsCase{"serialWithNetworkId",
                     "ConnectionType=0\nCommPort=4\nBaudrate=57600\nNetworkID=12\nTimeOut=2500\n"
                     "NumRetries=5\n",
                     Record(57600, 2500, 0, 2, 5, 4, 0, 12)},
        SettingsCase{"ethernet",
                     "ConnectionType=1\nEthernetFavoritesID=3\nEthernetLocalPort=20257\n",
                     Record(9600, 1000, 20257, 3, 3, 1, 1, 0)},
        SettingsCase{"tcpListen", "ConnectionType=2\nEthernetLocalPort=502\n",
                     Record(9600, 1000, 502, 2, 3, 1, 2, 0)},
        SettingsCase{"widthLimits",
                     "Baudrate=-2147483648\nTimeOut=2147483647\nEthernetLocalPort=-32768\n"
                     "EthernetFavoritesID=32767\nNumRetries=255\nCommPort=0\nConnectionType=7\n"
                     "NetworkID=+255\n",
                     Record(-2147483647 - 1, 2147483647, -32768, 32767, 255, 0, 7, 255)}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct BadValue {
    const char* key;
    const char* value;
};
void PrintTo(const BadValue& c, std::ostream* os) {
    *os << c.key << "=" << c.value;
}

class RefusesBadValues : public ::testing::TestWithParam<BadValue> {};

// Key and value must each appear inside double quotes, so the message points at the exact text
// that failed.
TEST_P(RefusesBadValues, MessageNamesKeyValueAndFile) {
    TempDir dir;
    const auto path =
        WriteFile(dir / "KorComGui2.ini",
                  std::string("[KorComGui2]\n") + GetParam().key + "=" + GetParam().value + "\n");
    auto read = ReadCommSettingsFile(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, ErrorCode::BadInput);
    const std::string& message = read.error().message;
    EXPECT_NE(message.find(std::string("\"") + GetParam().key + "\""), std::string::npos)
        << message;
    EXPECT_NE(message.find(std::string("\"") + GetParam().value + "\""), std::string::npos)
        << message;
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
}

// Each value either lies one step outside its field's range or is not a whole decimal number.
// Examples are 2147483648 for the 32-bit baud, 32768 and -32769 for the 16-bit fields, 256 and -1
// for the unsigned bytes, and a letter, fraction, hex, empty value or inner space. Names add the
// index because keys repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusesBadValues,
    ::testing::Values(BadValue{"Baudrate", "fast"}, BadValue{"Baudrate", "96OO"},
                      BadValue{"Baudrate", "2147483648"}, BadValue{"TimeOut", "1.5"},
                      BadValue{"TimeOut", "99999999999999999999999"},
                      BadValue{"EthernetLocalPort", "32768"},
                      BadValue{"EthernetFavoritesID", "-32769"}, BadValue{"NumRetries", "256"},
                      BadValue{"CommPort", "-1"}, BadValue{"ConnectionType", "0x1"},
                      BadValue{"NetworkID", ""}, BadValue{"NetworkID", "1 2"}),
    [](const auto& tc) { return std::string(tc.param.key) + std::to_string(tc.index); });

} // namespace
} // namespace kvr
