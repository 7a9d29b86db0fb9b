// What a hostile or odd input may cost zdc: every case is refused with exit 2 and one
// line naming it, promptly (a hang fails the test), and leaves the disk as it was. And
// verify, extract and make agree on every file.

#include "cli_fixtures.h"
#include "dlfile/content_hasher.h"
#include "dlfile/download_file.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "support/whole_stream.h"
#include "zdc_process.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = GOLDEN_DIR;
// Refusing a hostile input is quick; this only tells a hang from an answer.
constexpr std::chrono::seconds kPrompt{20};

fs::path MakeFifo(const fs::path& path) {
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO at " + path.string());
    return path;
}

// A sealed container whose header asks for the largest key derivation a reader might take.
fs::path CostlySealedHeader(const fs::path& path) {
    Bytes b(64 + 12800, 0);
    std::copy_n("ZDCP", 4, b.begin());
    WriteU16(&b[4], 1);
    WriteU16(&b[6], 1);
    WriteU64(&b[8], 1000);
    WriteU32(&b[16], 64);         // iterations
    WriteU32(&b[20], 256 * 1024); // KiB
    return WriteFile(path, b);
}

// A plain container of 2 GiB of zeros behind an inner header version that is plainly
// wrong in its first bytes.
fs::path ZerosWithWrongVersion(const fs::path& path) {
    constexpr std::uint64_t kSize = 1ull << 31;
    Bytes out(16);
    std::copy_n("ZDCP", 4, out.begin());
    WriteU16(&out[4], 1);
    WriteU16(&out[6], 0);
    WriteU64(&out[8], kSize);
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 1);
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setPledgedSrcSize(cctx, kSize);
    Bytes chunk(1 << 20, 0);
    chunk[4] = 'A'; // not 'd', 'e' or 'f'
    Bytes buffer(ZSTD_CStreamOutSize());
    for (std::uint64_t done = 0; done < kSize; done += chunk.size()) {
        const bool last = done + chunk.size() == kSize;
        ZSTD_inBuffer in{chunk.data(), chunk.size(), 0};
        std::size_t remaining = 0;
        do {
            ZSTD_outBuffer o{buffer.data(), buffer.size(), 0};
            remaining = ZSTD_compressStream2(cctx, &o, &in, last ? ZSTD_e_end : ZSTD_e_continue);
            if (ZSTD_isError(remaining))
                throw std::runtime_error(ZSTD_getErrorName(remaining));
            out.insert(out.end(), buffer.begin(), buffer.begin() + o.pos);
        } while (last ? remaining != 0 : in.pos < in.size);
        chunk[4] = 0;
    }
    ZSTD_freeCCtx(cctx);
    return WriteFile(path, out);
}

struct HostileCase {
    const char* name;
    std::function<fs::path(const fs::path& root)> make;
    std::vector<std::string> command; // "FILE" and "ROOT" stand for the input and the folder
    const char* says;
};

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, IsRefusedPromptlyWritingNothing) {
    const HostileCase& c = GetParam();
    TempDir root;
    const fs::path input = c.make(root.path());
    std::vector<std::string> args;
    for (const std::string& a : c.command)
        args.push_back(a == "FILE" ? input.string() : a == "ROOT" ? root.path().string() : a);

    std::vector<std::string> before;
    for (const auto& e : fs::directory_iterator(root.path()))
        before.push_back(e.path().filename().string());

    const ZdcRun run = RunZdc(args, {}, kPrompt);
    ASSERT_FALSE(run.timedOut) << "zdc still ran after " << kPrompt.count() << " s";
    EXPECT_EQ(run.exitCode, 2) << run.err;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;

    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(root.path()))
        after.push_back(e.path().filename().string());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "something was left behind";
}

fs::path Fifo(const fs::path& root) {
    return MakeFifo(root / "pipe.ZDC");
}
fs::path Device(const fs::path&) {
    return "/dev/zero";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInput,
    ::testing::Values(
        HostileCase{"InfoOnFifo", Fifo, {"info", "FILE"}, "not a file"},
        HostileCase{"VerifyOnFifo", Fifo, {"verify", "FILE"}, "not a file"},
        HostileCase{"ExtractFromFifo", Fifo, {"extract", "FILE", "-d", "ROOT/out"}, "not a file"},
        HostileCase{"UnpackFifo", Fifo, {"unpack", "FILE", "-o", "ROOT/out.bin"}, "not a file"},
        HostileCase{"PackFifo", Fifo, {"pack", "FILE", "-o", "ROOT/out.bin"}, "not a file"},
        HostileCase{"UnpackInputFileFromFifo",
                    Fifo,
                    {"unpack", "--input-file", "FILE", "-o", "ROOT/out.bin"},
                    "not a file"},
        HostileCase{"MakeFromFifoDesign",
                    [](const fs::path& root) { return MakeFifo(root / "design.json"); },
                    {"make", "FILE", "-o", "ROOT/out.ZDC", "--program-dir", "ROOT"},
                    "not a file"},
        HostileCase{"InfoOnDevice", Device, {"info", "FILE"}, "not a file"},
        HostileCase{
            "UnpackDevice", Device, {"unpack", "FILE", "-o", "ROOT/out.bin"}, "not a file"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// What a container may cost before it is refused: the key derivation a header asks for and
// the decompression behind an inner header that is plainly wrong.
INSTANTIATE_TEST_SUITE_P(
    ContainerCosts, HostileInput,
    ::testing::Values(
        HostileCase{"CostlyKeyDerivation",
                    [](const fs::path& root) { return CostlySealedHeader(root / "kdf.ZDC"); },
                    {"info", "FILE"},
                    "kdf.ZDC"},
        HostileCase{"ZerosBehindAWrongVersion",
                    [](const fs::path& root) { return ZerosWithWrongVersion(root / "zeros.ZDC"); },
                    {"info", "FILE"},
                    "zeros.ZDC"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// An extract that cannot finish leaves the folder as it was: nothing replaced, nothing
// added, no scratch folder beside it.
TEST(ExtractAllOrNothing, AFailureLeavesTheFolderAsItWas) {
    TempDir root;
    const fs::path out = root / "out";
    WriteFile(out / "application.bin", std::string_view("old application"));
    WriteFile(out / "notes.txt", std::string_view("mine"));
    fs::create_directory(out / "design.json"); // design.json cannot be put in place

    const ZdcRun run =
        RunZdc({"extract", (kGoldenDir / "f-q870-all-options.ZDC").string(), "-d", out.string()},
               {}, kPrompt);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 2) << run.out;
    EXPECT_NE(run.err.find("design.json"), std::string::npos) << run.err;

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"application.bin", "design.json", "notes.txt"}));
    EXPECT_EQ(ReadBytes(out / "application.bin"), ToBytes("old application"));
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(root.path()))
        beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"out"});
}

TEST(ExtractAllOrNothing, ReplacesItsOwnFilesAndKeepsTheRest) {
    TempDir root;
    const fs::path out = root / "out";
    WriteFile(out / "application.bin", std::string_view("old application"));
    WriteFile(out / "notes.txt", std::string_view("mine"));
    const fs::path golden = kGoldenDir / "f-q870-all-options.ZDC";
    const ZdcRun run = RunZdc({"extract", golden.string(), "-d", out.string()}, {}, kPrompt);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(out / "notes.txt"), ToBytes("mine"));
    auto stream = test::ReadWholeStream(golden);
    ASSERT_TRUE(stream);
    const Bytes app = ReadBytes(out / "application.bin");
    EXPECT_TRUE(std::search(stream->begin(), stream->end(), app.begin(), app.end()) !=
                stream->end());
    EXPECT_TRUE(fs::exists(out / "design.json"));
}

// verify, extract and make agree: a file verify accepts extracts; the design extract
// writes makes a file with the same content, or verify has said why it would not.
struct AgreeCase {
    const char* name;
    const char* golden;
    std::function<void(Bytes& stream)> change; // applied to the inner stream, then packed
    int verifyExit;
    const char* verifySays; // in verify's output; empty: a plain "ok"
};

class VerifyExtractMakeAgree : public ::testing::TestWithParam<AgreeCase> {};

TEST_P(VerifyExtractMakeAgree, OnEveryFile) {
    const AgreeCase& c = GetParam();
    TempDir root;
    fs::path file = kGoldenDir / c.golden;
    if (c.change) {
        auto stream = test::ReadWholeStream(file);
        ASSERT_TRUE(stream) << stream.error().message;
        c.change(*stream);
        auto packed = Pack(*stream, DownloadPassword());
        ASSERT_TRUE(packed);
        file = WriteFile(root / "changed.ZDC", *packed);
    }

    const ZdcRun verify = RunZdc({"verify", file.string()}, {}, kPrompt);
    ASSERT_FALSE(verify.timedOut);
    EXPECT_EQ(verify.exitCode, c.verifyExit) << verify.out << verify.err;
    const std::string said = verify.out + verify.err;
    if (*c.verifySays != '\0') {
        EXPECT_NE(said.find(c.verifySays), std::string::npos) << said;
    }
    const bool note = said.find("would refuse") != std::string::npos;

    const fs::path dir = root / "x";
    const ZdcRun extract = RunZdc({"extract", file.string(), "-d", dir.string()}, {}, kPrompt);
    if (verify.exitCode == 0) {
        ASSERT_EQ(extract.exitCode, 0) << "verify accepted what extract refuses: " << extract.err;
    }
    if (extract.exitCode != 0)
        return;

    const fs::path made = root / "made.ZDC";
    const ZdcRun make = RunZdc({"make", (dir / "design.json").string(), "-o", made.string(),
                                "--program-dir", dir.string()},
                               {}, kPrompt);
    if (verify.exitCode == 0 && !note) {
        ASSERT_EQ(make.exitCode, 0) << "verify saw no reason, make refused: " << make.err;
    } else if (make.exitCode != 0) {
        EXPECT_TRUE(note || verify.exitCode != 0) << "make refused unannounced: " << make.err;
        return;
    }
    // What is made again verifies, whatever the file it came from.
    const ZdcRun again = RunZdc({"verify", made.string()}, {}, kPrompt);
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

void SetFamily(Bytes& s, std::uint8_t family) {
    s[5] = family;
    ResealHeader(s);
}

INSTANTIATE_TEST_SUITE_P(
    Files, VerifyExtractMakeAgree,
    ::testing::Values(
        AgreeCase{"EnhancedAllOptions", "f-q870-all-options.ZDC", {}, 0, ""},
        AgreeCase{"EnhancedEthernet", "f-q315-ethernet.ZDC", {}, 0, ""},
        AgreeCase{"OlderHeaderE", "e-q630.ZDC", {}, 0, ""},
        AgreeCase{"UnsupportedFamily", "f-q210-options-off.ZDC", {}, 0, "would refuse"},
        AgreeCase{"RulesTheDesignerWouldNotAccept", "d-k40.ZDC", {}, 0, "would refuse"},
        AgreeCase{"UnknownFamilyValue", "f-q315-ethernet.ZDC", [](Bytes& s) { SetFamily(s, 200); },
                  1, "200 at byte 5"},
        AgreeCase{"ChecksumDoesNotHold", "f-q870-all-options.ZDC", [](Bytes& s) { s[82] ^= 0x20; },
                  1, "header checksum does not hold"}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
} // namespace kvr::test
