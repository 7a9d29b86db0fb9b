/*
 * Builds the inputs the tests use: temporary folders removed on destruction, files and repeatable
 * byte patterns, packed input files, and application images in enhanced, classic and K40 forms. It
 * also builds MISC folders and a complete design for any PLC family, whose expected contents are
 * kept next to the clsProject they fill. Hand-made download streams get their header checksum
 * resealed after any edit. ReadFileOrFail and BuildOrFail record a gtest failure and return empty
 * bytes instead of stopping the test. ReturnsWithoutAWriter runs a read against a FIFO that has no
 * writer and checks that it finishes within twenty seconds.
 */
#include "support/fixtures.h"

#include "dlfile/app_image.h"
#include "dlfile/file_io.h"
#include "dlfile/file_kinds.h"
#include "dlfile/header_checksum.h"
#include "dlfile/misc_folder.h"
#include "dlfile/stream_layout.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "project/family_offer.h"
#include "project/plc_family.h"
#include "support/whole_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kvr::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // Shared by every TempDir in the process, so two folders made by one process at the same
    // moment get different names even when the random part repeats.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / ("kvr-test-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(counter++) + "-" + std::to_string(rd()));
        std::error_code ec;
        // create_directory returns false when the path already exists, so a name clash moves on to
        // a new name. After 100 failed tries it throws.
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder under " + base.string());
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails; the failure
    // is ignored.
    fs::remove_all(path_, ec);
}

fs::path WriteFile(const fs::path& path, ByteView bytes) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is tested only after close, so a failure while flushing still raises instead of
    // leaving a short file behind.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

fs::path WriteFile(const fs::path& path, std::string_view text) {
    return WriteFile(path, ToBytes(text));
}

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes PatternBytes(std::size_t n, std::uint8_t seed) {
    Bytes out(n);
    // The start state depends on the seed, and each step keeps the top byte of the 32-bit state.
    // The same n and seed always give the same bytes.
    std::uint32_t x = 0x9E3779B9u * (seed + 1u);
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

Bytes FirmwareLikeBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = (rng() % 4 == 0) ? static_cast<std::uint8_t>(rng())
                                  : static_cast<std::uint8_t>("LD R1,#0;ST R2;"[i % 15]);
    return out;
}

fs::path MakePackedInputFile(const fs::path& path, ByteView unpackedBytes, bool withPassword) {
    // Only packed files that ask for it use the download password; the others are packed with an
    // empty one. MakeFileVariant wraps the packed bytes before they are written.
    Result<Bytes> packed = Pack(unpackedBytes, withPassword ? DownloadPassword() : std::string());
    if (!packed)
        throw std::runtime_error("cannot pack " + path.string() + ": " + packed.error().message);
    return WriteFile(path, MakeFileVariant(*packed));
}

Bytes MakeEnhancedAppImage(const EnhancedImage& spec) {
    if (spec.programLength < app_image::kMinSizeWithUpload)
        throw std::invalid_argument("an application program part holds at least its header");
    // For example, programLength 100, uploadLength 20 and dataTablesLength 30 give a 150-byte
    // image. The program part runs from 0 to 99, the upload part from 100 to 119 and the tables
    // from 120 to 149, and uploadEnd is written as 120.
    const std::uint32_t uploadEnd = spec.programLength + spec.uploadLength;
    Bytes image = PatternBytes(uploadEnd + spec.dataTablesLength, 0x40);
    // Each part filled with its own marker after the header, so a test sees which parts
    // were kept.
    for (std::size_t i = app_image::kMinSizeWithUpload; i < spec.programLength; ++i)
        image[i] = static_cast<std::uint8_t>(0xA0 | (i & 0x0F));
    for (std::size_t i = spec.programLength; i < uploadEnd; ++i)
        image[i] = 0xB1;
    for (std::size_t i = uploadEnd; i < image.size(); ++i)
        image[i] = 0xC2;
    // Header fields are written last, over the pattern, so the markers never overwrite them.
    image[app_image::kKind] = spec.withUploadKind ? app_image::kKindWithUpload : 1;
    WriteU32(image.data() + app_image::kProgramEnd, spec.programLength);
    WriteU32(image.data() + app_image::kUploadEnd, uploadEnd);
    return image;
}

namespace {

void AppendRecord(Bytes& image, std::string_view body, std::uint8_t kind) {
    // The record head starts filled with the kind byte, then the body length is written at its own
    // offset inside it.
    Bytes head(app_image::kRecordHeadSize, kind);
    WriteI32(head.data() + app_image::kRecordLengthOffset, static_cast<std::int32_t>(body.size()));
    image.insert(image.end(), head.begin(), head.end());
    image.insert(image.end(), body.begin(), body.end());
}

} // namespace

ClassicImage MakeClassicAppImage(bool withDataTablesRecord) {
    ClassicImage out;
    Bytes& image = out.image;
    image = PatternBytes(app_image::kRecordsStart, 0x21);
    AppendRecord(image, std::string(40, 'C'), 1);
    // Has the same 11-byte length as the real name, so a search that matches only on length would
    // pick this record.
    AppendRecord(image, "Data Tablez", 2); // 11 bytes, but not the record
    if (withDataTablesRecord) {
        // Holds the offset of the real record's head, as measured before DecodeFile runs.
        out.dataTablesAt = image.size();
        AppendRecord(image, "Data Tables", 3);
        image.insert(image.end(), 24, 0xDD);
        AppendRecord(image, std::string(5, 'E'), 4);
    }
    DecodeFile(image);
    return out;
}

std::string MakeK40AppText(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string line(lines[k].rbegin(), lines[k].rend());
        for (char& ch : line)
            ch = static_cast<char>(static_cast<unsigned char>(ch) + k % 3);
        text += line;
        text += "\r\n";
    }
    return text;
}

Bytes K40Decoded(const std::vector<std::string>& lines) {
    Bytes out;
    for (const std::string& line : lines) {
        // The expected decoded form: each original line followed by "<>", as 16-bit little-endian
        // units, so "END" gives E 0 N 0 D 0 < 0 > 0.
        for (char ch : line + "<>") {
            // Tests use ASCII text, whose UTF-16 code unit is the byte itself.
            out.push_back(static_cast<std::uint8_t>(ch));
            out.push_back(0);
        }
    }
    return out;
}

fs::path MakeMiscFolder(const fs::path& programDir, std::string_view folderName,
                        const std::vector<std::string>& names) {
    const fs::path folder = programDir / folderName;
    fs::create_directories(folder);
    std::uint8_t seed = 0x60;
    for (const std::string& name : names) {
        // Sizes follow the seed, 32 plus seed modulo 7: 0x60 gives 37 bytes, then 38, then 32.
        // Each file differs in both length and content.
        WriteFile(folder / name, PatternBytes(32 + seed % 7, seed));
        ++seed;
    }
    return folder;
}

FullDesign MakeFullDesign(std::int32_t plcType, const fs::path& root) {
    FullDesign d;
    clsProject& p = d.project;
    p.SetPlcType(plcType);
    d.programDir = root / "program";
    const fs::path inputs = root / "inputs";
    fs::create_directories(d.programDir);
    fs::create_directories(inputs);

    const bool k40 = IsK40Family(plcType);
    const bool classic = IsClassicFamily(plcType);
    const bool enhanced = IsEnhancedFamily(plcType);

    // Application.
    if (k40) {
        const std::vector<std::string> lines = {"PROGRAM LARK", "LD X0", "OUT Y1", "END"};
        p.AppFileName = WriteFile(inputs / "PROGRAM1.D40", MakeK40AppText(lines)).string();
        d.app = K40Decoded(lines);
    } else if (classic) {
        d.app = MakeClassicAppImage(true).image;
        p.AppFileName = WriteFile(inputs / "PROGRAM1.DQI", d.app).string();
    } else {
        d.app = MakeEnhancedAppImage();
        p.AppFileName = WriteFile(inputs / "PROGRAM1.QDF", d.app).string();
    }

    // O/S: classic and K40 files are packed without a password.
    d.os = PatternBytes(300, 1);
    std::string osName;
    if (k40)
        osName = "LARK32105.OSG";
    else if (classic)
        osName = OsFilePrefix(plcType) + "_OS_v1_20315.ZOS";
    else
        osName = "QCO302107_OS.ZOS";
    // The third argument is the enhanced flag, so only enhanced families get a password-protected
    // OS file.
    p.OsFileName = MakePackedInputFile(inputs / osName, d.os, enhanced).string();

    if (enhanced) {
        d.boot = PatternBytes(200, 2);
        p.BootFileName = MakePackedInputFile(inputs / "QCB102003_BT.ZOS", d.boot, true).string();
        // An FPGA file is made only for an enhanced family whose offer includes an FPGA slot.
        if (Offers(OfferOf(plcType), SlotKind::Fpga)) {
            d.fpga = PatternBytes(150, 3);
            p.FpgaFileName =
                MakePackedInputFile(inputs / "QCF200104_FP.ZOS", d.fpga, true).string();
        }
    }
    if (classic) {
        d.fonts = PatternBytes(120, 4);
        p.FontsFileName =
            WriteFile(inputs / (FontsNamePart(plcType) + "_20315.ZFT"), d.fonts).string();
    }

    // The MISC folder always holds all three kinds (and a later fonts file), so a test
    // sees which of them the family takes.
    const MiscFolderRule rule = MiscFolderOf(plcType);
    if (!rule.folder.empty()) {
        const fs::path folder = MakeMiscFolder(
            d.programDir, rule.folder, {"Fonts_A.ZFT", "later.zft", "panel.zpt", "list.zil"});
        if (rule.fonts == MiscFonts::Taken)
            d.miscFonts = ReadFileOrFail(folder / "Fonts_A.ZFT");
        if (rule.zpt)
            d.zpt = ReadFileOrFail(folder / "panel.zpt");
        if (rule.zil)
            d.zil = ReadFileOrFail(folder / "list.zil");
    }

    // Every remaining setting gets a value that differs from a new project's defaults, so a test
    // can see that each one is carried through.
    p.DT_FileName = "C:\\Data\\tables.dt";
    p.OprndsFileName = "C:\\Data\\operands.op";
    p.SyncRTC = true;
    p.DoNotSetComm = true;
    p.UserPrompt = true;
    p.AllowSelectTask = true;
    p.AfterDownloadPlcOp = 3;
    p.WithDataTables = !k40;
    p.WithUpload = enhanced;
    p.BurnApp = enhanced;
    CommSettings comm;
    comm.Baudrate = 115200;
    comm.TimeOut = 3000;
    comm.EthernetLocalPort = 20256;
    comm.EthernetFavoritesID = 2;
    comm.NumRetries = 3;
    comm.CommPort = 4;
    comm.ConnectionType = 1;
    comm.NetworkID = 7;
    p.SetCommSettings(comm);
    p.LetEthFavorites(PatternBytes(40, 5));
    p.LetAllowedPlcIds(Bytes{0x78, 0x56, 0x34, 0x12, 0x01, 0x00, 0x00, 0x80});
    return d;
}

namespace {

std::size_t HeaderSizeOf(std::uint8_t version) {
    // Version F has its own header size; every other version uses the D/E size.
    return version == layout::kVersionF ? layout::kHeaderSizeF : layout::kHeaderSizeDE;
}

} // namespace

void ResealHeader(Bytes& stream) {
    if (stream.size() <= layout::kVersion)
        throw std::invalid_argument("a stream too short to hold a version byte");
    const std::size_t headerSize = HeaderSizeOf(stream[layout::kVersion]);
    if (stream.size() < headerSize)
        throw std::invalid_argument("a stream shorter than its header");
    // The checksum field lies inside the span being summed, so it is zeroed first. Summing the old
    // value would give a checksum that never matches.
    WriteU32(stream.data() + layout::kChecksum, 0);
    const std::uint32_t sum = HeaderChecksum(ByteView(stream.data(), headerSize));
    WriteU32(stream.data() + layout::kChecksum, sum);
}

Bytes MakeHandStream(std::uint8_t version, const std::array<Bytes, 8>& sections, ByteView comm,
                     ByteView allowedIds,
                     const std::function<void(std::span<std::uint8_t> header)>& edit) {
    const std::size_t headerSize = HeaderSizeOf(version);
    Bytes stream(headerSize, 0);
    stream[layout::kVersion] = version;
    WriteU32(stream.data() + layout::kCommSettingsPos, static_cast<std::uint32_t>(headerSize));
    Bytes record(comm.begin(), comm.end());
    // The comm record is padded with zeros, or cut, to exactly kCommSettingsSize bytes. It sits
    // right after the header, at the offset written just above.
    record.resize(kCommSettingsSize, 0);
    stream.insert(stream.end(), record.begin(), record.end());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        stream.insert(stream.end(), sections[i].begin(), sections[i].end());
        const std::size_t endField = kStreamSections[i].endField;
        // Each end field holds the stream size right after its section is appended. The ZIL end
        // field is written only in version F streams.
        if (endField != layout::kEndZil || version == layout::kVersionF)
            WriteU32(stream.data() + endField, static_cast<std::uint32_t>(stream.size()));
    }
    if (version == layout::kVersionF)
        stream.insert(stream.end(), allowedIds.begin(), allowedIds.end());
    if (edit)
        edit(std::span<std::uint8_t>(stream.data(), headerSize));
    ResealHeader(stream);
    return stream;
}

Bytes ReadFileOrFail(const fs::path& path) {
    Result<Bytes> bytes = ReadWholeFile(path);
    EXPECT_TRUE(bytes) << bytes.error().message;
    // On a read failure the test is marked failed but goes on with empty bytes.
    return bytes ? std::move(bytes).value() : Bytes{};
}

Bytes BuildOrFail(const clsProject& project, const std::filesystem::path& programDir) {
    Result<WholeStream> r = BuildWholeStream(project, programDir);
    EXPECT_TRUE(r) << r.error().message;
    if (!r)
        return {};
    // gtest evaluates the streamed message only when the expectation fails, so front() is called
    // only when the list of skipped slots is not empty.
    EXPECT_TRUE(r->skipped.empty()) << r->skipped.front().slot << ": " << r->skipped.front().reason;
    return std::move(r).value().stream;
}

bool ReturnsWithoutAWriter(const fs::path& path, const std::function<void()>& read) {
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO at " + path.string());
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // Opening a FIFO for reading blocks until a writer opens it, so a read that waits for data
    // would hang here.
    std::thread reader([&] {
        read();
        done.set_value();
    });
    const bool prompt = finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!prompt) {
        // Opening the write end releases a reader stuck in open, so the join below cannot hang;
        // the result still reports the read as not prompt.
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    }
    reader.join();
    return prompt;
}

} // namespace kvr::test
