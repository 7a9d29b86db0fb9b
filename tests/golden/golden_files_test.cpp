// The golden files pin the bytes of the format: each was laid out without the program's
// writer or packer, and manifest.json says what it holds. Reading one must give that
// design, making the design again must give the recorded stream and file, and the packed
// input files must unpack and pack to the recorded bytes.

#include "base/hex.h"
#include "dlfile/content_hasher.h"
#include "dlfile/download_file.h"
#include "dlfile/file_io.h"
#include "dlfile/misc_folder.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "packing/unpacker.h"
#include "support/fixtures.h"
#include "support/whole_stream.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zstd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace kvr {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kGoldenDir = GOLDEN_DIR;

const json& Manifest() {
    static const json manifest = [] {
        std::ifstream in(kGoldenDir / "manifest.json");
        return json::parse(in);
    }();
    return manifest;
}

// The whole-file checks hold for the zstd version that made the frames; another version
// may compress the same bytes differently and still be right.
bool SameZstdAsGenerator() {
    return Manifest()["zstdVersion"].get<std::string>() == ZSTD_versionString();
}

Bytes Hex(const json& text) {
    const std::string s = text.get<std::string>();
    auto bytes = kvr::FromHex(s, s.size() / 2);
    if (!bytes)
        throw std::runtime_error("bad hex in manifest: " + s);
    return *bytes;
}

Bytes ReadOrFail(const fs::path& path) {
    auto bytes = ReadWholeFile(path);
    if (!bytes)
        throw std::runtime_error(bytes.error().message);
    return *bytes;
}

// The files of a manifest list; the tests look their entries up by name, so that a
// failure names the file and not the whole entry.
std::vector<std::string> Files(const char* list) {
    std::vector<std::string> files;
    for (const json& e : Manifest()[list])
        files.push_back(e["file"].get<std::string>());
    return files;
}

const json& Entry(const char* list, const std::string& file) {
    for (const json& e : Manifest()[list])
        if (e["file"] == file)
            return e;
    throw std::runtime_error("not in the manifest: " + file);
}

std::string EntryName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class GoldenDesign : public testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { ::unsetenv("ZDC_PASSWORD"); }

    const json& entry() const { return Entry("designs", GetParam()); }
    const json& design() const { return entry()["design"]; }
    fs::path file() const { return kGoldenDir / GetParam(); }

    clsProject Open() {
        clsProject project;
        auto opened = OpenDownloadFile(file(), project);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
        return project;
    }
};

TEST_P(GoldenDesign, UnpacksToTheRecordedStream) {
    EXPECT_EQ(kvr::Sha256Hex(ReadOrFail(file())), entry()["fileSha256"]);
    auto stream = test::ReadWholeStream(file());
    ASSERT_TRUE(stream) << stream.error().message;
    EXPECT_EQ(stream->size(), entry()["streamLength"].get<std::size_t>());
    EXPECT_EQ(kvr::Sha256Hex(*stream), entry()["streamSha256"]);
}

TEST_P(GoldenDesign, DecodesToTheRecordedDesign) {
    const clsProject p = Open();
    const json& d = design();
    ASSERT_TRUE(p.FileHeader());
    const FileHeaderBytes& h = *p.FileHeader();

    EXPECT_EQ(h[layout::kVersion], entry()["headerVersion"].get<std::string>()[0]);
    EXPECT_EQ(ReadU32(h.data()), entry()["headerChecksum"].get<std::uint32_t>());
    EXPECT_EQ(p.PlcType(), d["family"].get<int>());

    const json& o = d["options"];
    EXPECT_EQ(p.SyncRTC, o["syncRtc"].get<bool>());
    EXPECT_EQ(p.BurnApp, o["backupDlus"].get<bool>());
    EXPECT_EQ(p.WithUpload, o["withUpload"].get<bool>());
    EXPECT_EQ(p.UserPrompt, o["userPrompt"].get<bool>());
    EXPECT_EQ(p.AllowSelectTask, o["allowTaskSelection"].get<bool>());
    EXPECT_EQ(p.WithDataTables, o["withDataTables"].get<bool>());
    EXPECT_EQ(p.AfterDownloadPlcOp, o["afterDownload"].get<int>());

    const json& n = d["names"];
    EXPECT_EQ(p.AppFileName, n["application"]);
    EXPECT_EQ(p.OsFileName, n["os"]);
    EXPECT_EQ(p.BootFileName, n["boot"]);
    EXPECT_EQ(p.FpgaFileName, n["binaryLibrary"]);
    EXPECT_EQ(p.FontsFileName, n["fonts"]);
    EXPECT_EQ(p.DT_FileName, n["dtFileName"]);
    EXPECT_EQ(p.OprndsFileName, n["oprndsFileName"]);

    const json& c = d["communication"];
    const CommSettings& s = p.GetCommSettings();
    EXPECT_EQ(p.DoNotSetComm, c["forced"].get<bool>());
    EXPECT_EQ(s.Baudrate, c["baudrate"].get<int>());
    EXPECT_EQ(s.TimeOut, c["timeOut"].get<int>());
    EXPECT_EQ(s.EthernetLocalPort, c["ethernetLocalPort"].get<int>());
    EXPECT_EQ(s.EthernetFavoritesID, c["ethernetFavoritesId"].get<int>());
    EXPECT_EQ(s.NumRetries, c["numRetries"].get<int>());
    EXPECT_EQ(s.CommPort, c["commPort"].get<int>());
    EXPECT_EQ(s.ConnectionType, c["connectionType"].get<int>());
    EXPECT_EQ(s.NetworkID, c["networkId"].get<int>());

    const struct {
        const char* key;
        std::size_t at;
    } versions[] = {{"os", layout::kOsVersion},
                    {"boot", layout::kBootVersion},
                    {"binaryLibrary", layout::kFpgaVersion},
                    {"fonts", layout::kFontsVersion}};
    for (const auto& v : versions) {
        const std::vector<int> want = d["versions"][v.key].get<std::vector<int>>();
        const std::vector<int> got = {ReadI16(&h[v.at]), ReadI16(&h[v.at + 2]),
                                      ReadI16(&h[v.at + 4])};
        EXPECT_EQ(got, want) << v.key << " version";
    }
    const struct {
        const char* key;
        std::size_t at;
    } prefixes[] = {{"os", layout::kOsPrefix},
                    {"boot", layout::kBootPrefix},
                    {"binaryLibrary", layout::kFpgaPrefix}};
    for (const auto& pre : prefixes)
        EXPECT_EQ(kvr::ToHex(ByteView(&h[pre.at], layout::kPrefixSize)), d["prefixes"][pre.key])
            << pre.key << " prefix";

    // Reserved bytes come back as stored ('d' and 'e' headers end at 1896).
    const std::size_t headerEnd = entry()["headerVersion"] == "f" ? 1900 : 1896;
    EXPECT_EQ(kvr::ToHex(ByteView(&h[6], 2)), d["reserved6"]);
    EXPECT_EQ(kvr::ToHex(ByteView(&h[1874], 2)), d["reserved1874"]);
    EXPECT_EQ(kvr::ToHex(ByteView(&h[1880], headerEnd - 1880)),
              d["reserved1880"].get<std::string>().substr(0, 2 * (headerEnd - 1880)));

    const json& sec = d["sections"];
    EXPECT_EQ(p.EthFavorites(), Hex(sec["ethernetFavorites"]));
    EXPECT_EQ(p.AppData(), Hex(sec["application"]));
    EXPECT_EQ(p.OsData(), Hex(sec["os"]));
    EXPECT_EQ(p.BootData(), Hex(sec["boot"]));
    EXPECT_EQ(p.FpgaData(), Hex(sec["binaryLibrary"]));
    EXPECT_EQ(p.ZptData(), Hex(sec["zpt"]));
    EXPECT_EQ(p.FontsData(), Hex(sec["fonts"]));
    EXPECT_EQ(p.ZilData(), Hex(sec["zil"]));

    Bytes ids;
    for (const json& id : d["allowedPlcIds"]) {
        std::uint8_t le[4];
        WriteU32(le, id.get<std::uint32_t>());
        ids.insert(ids.end(), le, le + 4);
    }
    EXPECT_EQ(p.AllowedPlcIds(), ids);
}

// Made again, an opened design gives the recorded 'f' stream: the same one for an 'f'
// file, the upgraded one for 'd' and 'e'. With the same password, the same file.
TEST_P(GoldenDesign, MakesTheRecordedFileAgain) {
    clsProject p = Open();
    test::TempDir dir;
    // The enhanced families take their fonts name from the program's MISC folder.
    const MiscFolderRule rule = MiscFolderOf(p.PlcType());
    if (!rule.folder.empty() && !p.FontsFileName.empty())
        test::MakeMiscFolder(dir / "program", rule.folder, {p.FontsFileName});
    std::error_code ec;
    fs::create_directories(dir / "program", ec);

    const fs::path target = dir / "again.ZDC";
    auto made = test::MakeFileAndStream(p, dir / "program", target);
    ASSERT_TRUE(made) << made.error().message;
    EXPECT_EQ(kvr::Sha256Hex(*made), entry()["remadeStreamSha256"]);
    if (entry()["headerVersion"] == "f") {
        EXPECT_EQ(kvr::Sha256Hex(*made), entry()["streamSha256"]);
    }
    if (!SameZstdAsGenerator())
        GTEST_SKIP() << "zstd " << ZSTD_versionString() << " is not the generator's";
    EXPECT_EQ(kvr::Sha256Hex(ReadOrFail(target)), entry()["remadeFileSha256"]);
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenDesign, testing::ValuesIn(Files("designs")), EntryName);

class GoldenInputFile : public testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { ::unsetenv("ZDC_PASSWORD"); }
};

// Enhanced O/S and boot files are sealed, the O/S files of the other families plain; both
// unpack to the recorded bytes and pack back to the same container.
TEST_P(GoldenInputFile, UnpacksAndPacksToTheRecordedBytes) {
    const json& e = Entry("inputFiles", GetParam());
    const fs::path path = kGoldenDir / GetParam();
    const bool sealed = e["sealed"].get<bool>();
    EXPECT_EQ(kvr::Sha256Hex(ReadOrFail(path)), e["fileSha256"]);

    auto container = ReadFileVariant(path);
    ASSERT_TRUE(container) << container.error().message;
    auto unpacked = sealed ? Unpack(*container, DownloadPassword()) : Unpack(*container, "");
    ASSERT_TRUE(unpacked) << unpacked.error().message;
    EXPECT_EQ(unpacked->size(), e["unpackedLength"].get<std::size_t>());
    EXPECT_EQ(kvr::Sha256Hex(*unpacked), e["unpackedSha256"]);
    if (sealed) {
        EXPECT_FALSE(Unpack(*container, "")) << "a sealed container opened without password";
    }

    if (!SameZstdAsGenerator())
        GTEST_SKIP() << "zstd " << ZSTD_versionString() << " is not the generator's";
    auto again = Pack(*unpacked, sealed ? DownloadPassword() : std::string());
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(MakeFileVariant(*again), ReadOrFail(path));
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenInputFile, testing::ValuesIn(Files("inputFiles")), EntryName);

} // namespace
} // namespace kvr
