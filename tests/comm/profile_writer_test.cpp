/*
 * Tests SetProfileEntries, which rewrites INI text so that one section holds the given keys and
 * values while every other line is kept.
 */
#include "comm/profile_writer.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

struct WriterCase {
    const char* name;
    const char* before;
    const char* after;
};
void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.name;
}

class SetsProfileEntries : public ::testing::TestWithParam<WriterCase> {};

TEST_P(SetsProfileEntries, KeepsEverythingElse) {
    // Entries are appended in this order when they are missing.
    const ProfileEntries entries = {{"Baudrate", "19200"}, {"CommPort", "2"}};
    EXPECT_EQ(SetProfileEntries(GetParam().before, "KorComGui2", entries), GetParam().after);
}

// Keys match without case and regardless of spaces around the equal sign, and a found line takes
// the entry's own spelling. Missing keys go to the end of the section, before its blank line, and
// only the first duplicate changes. A new section follows a blank line, and CRLF endings are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetsProfileEntries,
    ::testing::Values(WriterCase{"emptyFile", "", "[KorComGui2]\nBaudrate=19200\nCommPort=2\n"},
                      WriterCase{"otherSectionsKept", "[Other]\nA=1\n",
                                 "[Other]\nA=1\n\n[KorComGui2]\nBaudrate=19200\nCommPort=2\n"},
                      WriterCase{
                          "replacedInPlaceWithoutCase",
                          "; kept\n[korcomgui2]\nbaudrate = 9600\nExtra=x\n\n[Next]\nCommPort=9\n",
                          "; kept\n[korcomgui2]\nBaudrate=19200\nExtra=x\nCommPort=2\n\n[Next]\n"
                          "CommPort=9\n"},
                      WriterCase{"firstDuplicateReplaced", "[KorComGui2]\nCommPort=1\nCommPort=1\n",
                                 "[KorComGui2]\nCommPort=2\nCommPort=1\nBaudrate=19200\n"},
                      WriterCase{"crlfKept", "[KorComGui2]\r\nBaudrate=300\r\n",
                                 "[KorComGui2]\r\nBaudrate=19200\r\nCommPort=2\r\n"}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
} // namespace kvr
