#pragma once
// Fixtures for tests of the core, the command-line tool and the designer, made with the
// system's own code: temporary folders, input files as the maker's tools pack them,
// application images of each family group, MISC_* folders and complete designs.
//
// Everything here throws std::runtime_error (failing the test) when the disk refuses.

#include "base/bytes.h"
#include "project/project.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvr::test {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes the file whole (creating its folder); returns the path.
std::filesystem::path WriteFile(const std::filesystem::path& path, ByteView bytes);
std::filesystem::path WriteFile(const std::filesystem::path& path, std::string_view text);
// The file's bytes; a file that cannot be read fails the test and gives nothing.
Bytes ReadFileOrFail(const std::filesystem::path& path);

Bytes ToBytes(std::string_view text);
// n bytes of a pattern that depends on seed, so different files never look alike.
Bytes PatternBytes(std::size_t n, std::uint8_t seed);
// Bytes that compress somewhat, like real firmware: repeated words mixed with noise, so
// that packed sizes differ with size and seed.
Bytes FirmwareLikeBytes(std::size_t size, unsigned seed = 7);

// A packed input file (O/S, boot, QCF) holding unpackedBytes: packed with the download
// password or without one, stored as the serialised byte-array variant.
std::filesystem::path MakePackedInputFile(const std::filesystem::path& path, ByteView unpackedBytes,
                                          bool withPassword);

// An enhanced-family application image: programLength bytes of program (its own header
// holds byte 4, the program length at 20 and the end of the upload part at 32), then
// uploadLength bytes of upload data, then dataTablesLength bytes of data tables.
struct EnhancedImage {
    std::uint32_t programLength = 64;
    std::uint32_t uploadLength = 16;
    std::uint32_t dataTablesLength = 8;
    bool withUploadKind = true; // byte 4 = 3
};
Bytes MakeEnhancedAppImage(const EnhancedImage& spec = {});

// A classic-family application image, scrambled as stored: 150 bytes of preamble, a code
// record, a record of 11 bytes that is not the data tables, then (when asked) a
// "Data Tables" record with its data and a last record after it.
struct ClassicImage {
    Bytes image;
    std::size_t dataTablesAt = std::string_view::npos; // head of the record, if any
};
ClassicImage MakeClassicAppImage(bool withDataTablesRecord);

// The text file of a K40/Lark application whose decoded lines are the given ones
// (Windows-1252 text), lines ended by CR LF.
std::string MakeK40AppText(const std::vector<std::string>& lines);
// What ReadK40Application returns for those lines: each line and "<>", as UTF-16LE.
Bytes K40Decoded(const std::vector<std::string>& lines);

// programDir/folderName holding each named file with distinct contents; returns the
// folder.
std::filesystem::path MakeMiscFolder(const std::filesystem::path& programDir,
                                     std::string_view folderName,
                                     const std::vector<std::string>& names);

// A design of one family with every slot the family has filled, every option set, and
// the matching files on disk: inputs under root/inputs, the family's MISC folder under
// root/program. The expected unpacked contents are kept for comparison.
struct FullDesign {
    clsProject project;
    std::filesystem::path programDir;
    Bytes app;                   // the application file as stored on disk (K40: its decoded form)
    Bytes os, boot, fpga, fonts; // unpacked contents of the inputs (empty when no slot)
    Bytes zpt, zil, miscFonts;   // MISC folder files (empty when the family has none)
};
FullDesign MakeFullDesign(std::int32_t plcType, const std::filesystem::path& root);

// An inner stream laid out by hand as a field tool would read it, for any header version
// ('d', 'e' or 'f'): the header (1896 or 1900 bytes), the communication record at the end of
// the header, the eight sections (Ethernet favourites, application, O/S, boot, binary library,
// ZPT, fonts, ZIL) with their end fields, then for 'f' the allowed IDs. In 'd' and 'e' the ZIL
// section simply runs to the end. edit may change the header before it is sealed.
Bytes MakeHandStream(std::uint8_t version, const std::array<Bytes, 8>& sections, ByteView comm = {},
                     ByteView allowedIds = {},
                     const std::function<void(std::span<std::uint8_t> header)>& edit = {});

// Recomputes the header checksum of a stream for the header size of its version byte
// (1900 for 'f', else 1896), so a test can change fields and still pass the checksum.
void ResealHeader(Bytes& stream);

// Makes a FIFO at path and calls read on it with no writer at the other end. True when
// read returned by itself within seconds; a read that waits for a writer is released (a
// writer comes and goes) so that the test fails instead of hanging.
bool ReturnsWithoutAWriter(const std::filesystem::path& path, const std::function<void()>& read);

// The inner stream of the design; fails the test when the build refuses it or skips a
// named input.
Bytes BuildOrFail(const clsProject& project,
                  const std::filesystem::path& programDir = "/nonexistent");

} // namespace kvr::test
