// What reaches the terminal: names stored in a file and paths with controls, line feeds and
// bytes that are not UTF-8 are shown visibly, one value never makes two lines, JSON stays
// valid, and an error about a huge value is one short line.

#include "cli_fixtures.h"
#include "dlfile/download_file.h"
#include "dlfile/stream_layout.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "packing/unpacker.h"
#include "support/whole_stream.h"
#include "zdc_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kGolden = fs::path(GOLDEN_DIR) / "f-q870-all-options.ZDC";

// Stored names (Windows-1252 in the file): an ESC sequence, a line feed, and 0x9D and 0x90,
// which read as the C1 controls U+009D and U+0090.
const std::string kAppName = "\x1B[31mred\x1B]0;title\x07.U90";
const std::string kOsName = "first\nsecond.ZOS";
const std::string kFontsName = std::string("fonts\x9D") + "x\x90.ZFN";
// The file's own name: a screen clear, a line feed, a byte that is not UTF-8 and U+009B.
const std::string kFileName = "bad\x1B[2J\n\xFF\xC2\x9B.ZDC";

void SetName(Bytes& stream, std::size_t at, const std::string& name) {
    std::fill_n(stream.begin() + static_cast<std::ptrdiff_t>(at), layout::kNameFieldSize, ' ');
    std::copy(name.begin(), name.end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
}

// The golden file with hostile names, written under the hostile file name.
fs::path HostileFile(const fs::path& root) {
    auto stream = test::ReadWholeStream(kGolden);
    if (!stream)
        throw std::runtime_error(stream.error().message);
    SetName(*stream, layout::kAppName, kAppName);
    SetName(*stream, layout::kOsName, kOsName);
    SetName(*stream, layout::kFontsName, kFontsName);
    ResealHeader(*stream);
    auto packed = Pack(*stream, DownloadPassword());
    if (!packed)
        throw std::runtime_error(packed.error().message);
    return WriteFile(root / kFileName, *packed);
}

// Where text holds a byte a terminal would act on or cannot show: a C0 control other than
// the line ends, DEL, a C1 control, or a byte that is not UTF-8. npos: nowhere.
std::size_t FirstRawControl(const std::string& text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto b = static_cast<std::uint8_t>(text[at]);
        if ((b < 0x20 && b != '\n') || b == 0x7F)
            return at;
        if (b < 0x80)
            continue;
        std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (length == 0 || b > 0xF4 || at + length > text.size())
            return at;
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<std::uint8_t>(text[at + i]) & 0xC0) != 0x80)
                return at;
        if (b == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) <= 0x9F)
            return at;
        at += length - 1;
    }
    return std::string::npos;
}

std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class TerminalText : public ::testing::Test {
protected:
    TempDir root;
    const fs::path key = [this] {
        const ZdcRun made = RunZdc({"keygen", "--no-passphrase", "-p", (root / "k.pub").string(),
                                    "-s", (root / "k.key").string()});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return root / "k.pub";
    }();
    const fs::path hostile = HostileFile(root.path());
    // The golden file under a plain name: what the output should look like, line for line.
    const fs::path plain = [this] {
        fs::copy_file(kGolden, root / "plain.ZDC");
        return root / "plain.ZDC";
    }();
};

struct TextCase {
    const char* name;
    // "FILE" the file, "DIR" a folder beside it, "KEY" a public key that signed nothing
    std::vector<std::string> args;
    int exitCode;
};

class TerminalTextCommands : public TerminalText, public ::testing::WithParamInterface<TextCase> {
protected:
    ZdcRun Run(const fs::path& file) const {
        std::vector<std::string> args;
        for (const std::string& a : GetParam().args)
            args.push_back(a == "FILE"  ? file.string()
                           : a == "DIR" ? file.string() + ".d"
                           : a == "KEY" ? key.string()
                                        : a);
        return RunZdc(args);
    }
};

// Every line the command prints for the hostile file, with no raw control in it, and as many
// lines as for a plain file: a line feed in a value does not start a line.
TEST_P(TerminalTextCommands, ShowsControlsVisiblyInAsManyLines) {
    const ZdcRun run = Run(hostile);
    ASSERT_EQ(run.exitCode, GetParam().exitCode) << run.out << run.err;
    const std::string said = run.out + run.err;
    EXPECT_EQ(FirstRawControl(said), std::string::npos) << said;
    EXPECT_NE(said.find("\\x1B[2J\\x0A\\xFF\\xC2\\x9B.ZDC"), std::string::npos) << said;

    const ZdcRun plainRun = Run(plain);
    EXPECT_EQ(Lines(run.out), Lines(plainRun.out)) << run.out;
    EXPECT_EQ(Lines(run.err), Lines(plainRun.err)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalTextCommands,
    ::testing::Values(TextCase{"Info", {"info", "FILE"}, 0},
                      TextCase{"Verify", {"verify", "FILE"}, 0},
                      TextCase{"VerifyWithoutASignature", {"verify", "FILE", "--pubkey", "KEY"}, 1},
                      TextCase{"Extract", {"extract", "FILE", "-d", "DIR"}, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(TerminalText, InfoShowsTheStoredNamesVisibly) {
    const ZdcRun run = RunZdc({"info", hostile.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* shown : {"\\x1B[31mred\\x1B]0;title\\x07.U90", "first\\x0Asecond.ZOS",
                              "fonts\\xC2\\x9Dx\\xC2\\x90.ZFN"})
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
}

// diff names each differing field on a line of its own, the names among them.
TEST_F(TerminalText, DiffShowsOneLinePerFieldWithoutRawControls) {
    const ZdcRun run = RunZdc({"diff", plain.string(), hostile.string()});
    ASSERT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(FirstRawControl(run.out), std::string::npos) << run.out;
    std::size_t names = 0;
    for (std::size_t at = 0; at < run.out.size(); at = run.out.find('\n', at) + 1) {
        const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
        EXPECT_NE(line.find(": A "), std::string::npos) << "a line that is no field: " << line;
        names += line.rfind("names.", 0) == 0;
    }
    EXPECT_EQ(names, 3u) << run.out;
    EXPECT_NE(run.out.find("\\u001b[31mred"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fonts\\xC2\\x9Dx"), std::string::npos) << run.out;
}

// The JSON is valid whatever the bytes; a byte that is not UTF-8 is the text \xNN, the rest
// is the text itself.
TEST_F(TerminalText, JsonIsValidAndCarriesForeignBytesAsText) {
    const std::string expectedFile = root.path().string() + "/bad\x1B[2J\n\\xFF\xC2\x9B.ZDC";

    const ZdcRun info = RunZdc({"info", "--json", hostile.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const json report = json::parse(info.out);
    EXPECT_EQ(report["file"], expectedFile);
    EXPECT_EQ(report["names"]["application"], kAppName);
    EXPECT_EQ(report["names"]["os"], kOsName);
    EXPECT_EQ(report["names"]["fonts"], "fonts\xC2\x9Dx\xC2\x90.ZFN");

    const ZdcRun verify = RunZdc({"verify", "--json", hostile.string()});
    ASSERT_EQ(verify.exitCode, 0) << verify.err;
    EXPECT_EQ(json::parse(verify.out)["file"], expectedFile);

    // A file that fails: the problem quotes the path, still valid JSON.
    Bytes damaged = ReadBytes(hostile);
    damaged.resize(damaged.size() / 2);
    const fs::path bad = WriteFile(root / "cut\xFE\x1B.ZDC", damaged);
    const ZdcRun failing = RunZdc({"verify", "--json", bad.string()});
    ASSERT_EQ(failing.exitCode, 1) << failing.err;
    const json answer = json::parse(failing.out);
    EXPECT_NE(answer["contents"]["problem"].get<std::string>().find("cut\\xFE\\x1B.ZDC"),
              std::string::npos)
        << failing.out;
}

// A path or an argument far longer than a screen: the error is one line, quoting its start and
// saying how long it is.
struct LongValueCase {
    const char* name;
    std::vector<std::string> args; // "LONG" a missing path with a huge last component
};

class LongValue : public ::testing::TestWithParam<LongValueCase> {};

TEST_P(LongValue, IsQuotedShortInOneLine) {
    TempDir root;
    // As long as one argument may be (128 KiB), controls and a line feed among it.
    std::string component(120000, 'a');
    component[10] = '\x1B';
    component[20] = '\n';
    const std::string longPath = (root / component).string();
    std::vector<std::string> args;
    for (const std::string& a : GetParam().args)
        args.push_back(a == "LONG" ? longPath : a == "LONGNAME" ? component : a);

    const ZdcRun run = RunZdc(args);
    EXPECT_EQ(run.exitCode, 2) << run.err.substr(0, 400);
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err.substr(0, 400);
    EXPECT_LT(run.err.size(), 1200u) << run.err.substr(0, 400);
    EXPECT_EQ(FirstRawControl(run.err), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" bytes)"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongValue,
    ::testing::Values(LongValueCase{"Info", {"info", "LONG"}},
                      LongValueCase{"Verify", {"verify", "LONG"}},
                      LongValueCase{"Diff", {"diff", "LONG", "LONG"}},
                      LongValueCase{"Extract", {"extract", "LONG", "-d", "LONG"}},
                      LongValueCase{"Unpack", {"unpack", "LONG", "-o", "LONG.bin"}},
                      LongValueCase{"NotACommand", {"LONGNAME"}},
                      LongValueCase{"UnexpectedArgument", {"diff", "x.ZDC", "y.ZDC", "LONGNAME"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
} // namespace kvr::test
