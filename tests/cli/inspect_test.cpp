// zdc info, verify and diff end to end, on good files, older header versions and damaged
// files.

#include "cli_fixtures.h"
#include "dlfile/content_hasher.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "zdc_process.h"

#include <gtest/gtest.h>

#include <regex>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test starts from a freshly made good.ZDC in its own temporary folder; the members are
// declared root, d, file in that order because d and file are built from root, and members are
// initialised in declaration order.
class Inspect : public ::testing::Test {
protected:
    void SetUp() override {
        // Builds good.ZDC with zdc make from the fixture design, so a failure here stops the test
        // before anything inspects a file that was never written.
        const ZdcRun made = RunZdc({"make", d.designFile.string(), "-o", file.string(),
                                    "--program-dir", d.full.programDir.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    // The inner stream of the made file, changed by edit and packed again.
    fs::path Repacked(const std::string& name, const std::function<void(Bytes&)>& edit) {
        // Unpacks good.ZDC to inner.bin, lets edit change the inner stream in memory, packs it
        // again with the download password and writes it under root with the given name, so a test
        // can damage the inner bytes while the outer container stays readable. EXPECT is used
        // rather than ASSERT because a fatal gtest assertion cannot sit in a function that returns
        // a value.
        const ZdcRun unpacked =
            RunZdc({"unpack", file.string(), "-o", (root / "inner.bin").string()});
        EXPECT_EQ(unpacked.exitCode, 0) << unpacked.err;
        Bytes stream = ReadBytes(root / "inner.bin");
        edit(stream);
        auto packed = Pack(stream, DownloadPassword());
        return WriteFile(root / name, *packed);
    }

    TempDir root;
    CliDesign d = MakeCliDesign(ePT_Q870, root.path());
    fs::path file = root / "good.ZDC";
};

TEST_F(Inspect, JsonHasTheDocumentedKeysAndTypes) {
    const ZdcRun run = RunZdc({"info", "--json", file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Parsing as ordered_json keeps the keys in the order zdc printed them, so the comparison
    // below checks their order as well as their names.
    const auto info = nlohmann::ordered_json::parse(run.out);
    std::vector<std::string> keys;
    for (const auto& item : info.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"file", "fileSize", "streamLength", "contentId",
                                              "header", "family", "options", "names", "versions",
                                              "prefixes", "communication", "allowedPlcIds",
                                              "allowedPlcIdsExtraBytes", "sections"}));
    EXPECT_EQ(info["versions"]["os"]["text"], "3.21 (07)");
    EXPECT_EQ(info["family"]["listText"], "Q870, Q860, Q690-Color");

    // Numbers are JSON numbers, hashes lower-case hex, checksums "0x" and 8 hex digits.
    const std::regex sha256("^[0-9a-f]{64}$");
    // For example "0x0a1b2c3d" matches, while "0xA1B2C3D4" (upper case) or a value with seven hex
    // digits does not.
    const std::regex checksum("^0x[0-9a-f]{8}$");
    EXPECT_TRUE(info["fileSize"].is_number_unsigned());
    EXPECT_TRUE(info["streamLength"].is_number_unsigned());
    EXPECT_TRUE(std::regex_match(info["contentId"].get<std::string>(), sha256));
    EXPECT_TRUE(std::regex_match(info["header"]["checksum"].get<std::string>(), checksum));
    EXPECT_TRUE(std::regex_match(info["header"]["computedChecksum"].get<std::string>(), checksum));
    EXPECT_TRUE(info["header"]["checksumHolds"].is_boolean());
    EXPECT_TRUE(info["family"]["value"].is_number_unsigned());
    for (const auto& id : info["allowedPlcIds"])
        EXPECT_TRUE(id.is_number_unsigned());
    // good.ZDC has nine sections; for each, end minus start must equal length, so start 100 and
    // end 130 need length 30.
    ASSERT_EQ(info["sections"].size(), 9u);
    for (const auto& section : info["sections"]) {
        EXPECT_TRUE(section["length"].is_number_unsigned());
        EXPECT_EQ(section["end"].get<std::uint64_t>() - section["start"].get<std::uint64_t>(),
                  section["length"].get<std::uint64_t>());
        EXPECT_TRUE(std::regex_match(section["sha256"].get<std::string>(), sha256));
    }
}

TEST_F(Inspect, ContentIdIsTheHashOfTheInnerStream) {
    ASSERT_EQ(RunZdc({"unpack", file.string(), "-o", (root / "inner.bin").string()}).exitCode, 0);
    const json info = json::parse(RunZdc({"info", "--json", file.string()}).out);
    // The content ID is the SHA-256 of the unpacked inner stream, not of the packed file on disk,
    // and streamLength counts the inner stream's bytes, not fileSize.
    EXPECT_EQ(info["contentId"], kvr::Sha256Hex(ReadBytes(root / "inner.bin")));
    EXPECT_EQ(info["streamLength"], fs::file_size(root / "inner.bin"));
}

TEST_F(Inspect, TextShowsTheDescriptionAndEverySection) {
    const ZdcRun run = RunZdc({"info", file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The two numbers are the fixture's allowed PLC IDs 0x12345678 and 0x80000001 written in
    // decimal.
    for (const char* expected : {"COM 4, 115200, Direct Connection", "PLC Init", "(holds)",
                                 "305419896, 2147483649", "binaryLibrary", "allowedPlcIds"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected;
}

TEST_F(Inspect, VerifyPassesAGoodFile) {
    const ZdcRun run = RunZdc({"verify", file.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A good file passes silently, with nothing at all on stderr.
    EXPECT_TRUE(run.err.empty());
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> change; // on the packed file
    const char* says;
};

TEST_F(Inspect, VerifySaysNoInOneLineForDamagedFiles) {
    // Each damage is applied to a fresh copy of the packed good file: truncated keeps the first
    // half, flipped inverts the lowest bit of the middle byte, and empty leaves zero bytes.
    const Damage kDamages[] = {
        {"truncated", [](Bytes& b) { b.resize(b.size() / 2); }, "not a usable download file"},
        {"flipped", [](Bytes& b) { b[b.size() / 2] ^= 0x01; }, "not a usable download file"},
        {"empty", [](Bytes& b) { b.clear(); }, "is empty"},
    };
    const Bytes good = ReadBytes(file);
    for (const Damage& damage : kDamages) {
        Bytes bytes = good;
        damage.change(bytes);
        const fs::path bad = WriteFile(root / (std::string(damage.name) + ".ZDC"), bytes);
        const ZdcRun run = RunZdc({"verify", bad.string()});
        // Damaged content exits 1, unlike a missing path or a folder, which exit 2 in
        // InspectArguments; the single error line must also name the damaged file.
        EXPECT_EQ(run.exitCode, 1) << damage.name;
        ASSERT_EQ(run.ErrLines().size(), 1u) << damage.name << ": " << run.err;
        EXPECT_NE(run.err.find(damage.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(bad.filename().string()), std::string::npos) << run.err;
    }
}

// verify rejects the file, yet info still exits 0 and reports checksumHolds false, so a checksum
// mismatch is shown rather than treated as unreadable.
TEST_F(Inspect, BadHeaderChecksumFailsVerifyButInfoStillShowsTheFile) {
    // One character of the application name changed, the checksum left alone.
    const fs::path bad = Repacked("checksum.ZDC", [](Bytes& s) { s[82] ^= 0x20; });
    const ZdcRun verify = RunZdc({"verify", bad.string()});
    EXPECT_EQ(verify.exitCode, 1);
    ASSERT_EQ(verify.ErrLines().size(), 1u) << verify.err;
    EXPECT_NE(verify.err.find("header checksum does not hold"), std::string::npos) << verify.err;

    const ZdcRun info = RunZdc({"info", "--json", bad.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(json::parse(info.out)["header"]["checksumHolds"], false);
}

TEST_F(Inspect, SectionEndBeyondTheStreamIsReportedWithItsPlace) {
    // Writes the stream length plus 10 into the 32-bit field at offset 16 of the inner stream, so
    // a 4000-byte stream gets 4010 there, and calls ResealHeader before packing.
    const fs::path bad = Repacked("ends.ZDC", [](Bytes& s) {
        WriteU32(&s[16], static_cast<std::uint32_t>(s.size() + 10));
        ResealHeader(s);
    });
    const ZdcRun verify = RunZdc({"verify", bad.string()});
    EXPECT_EQ(verify.exitCode, 1);
    ASSERT_EQ(verify.ErrLines().size(), 1u) << verify.err;
    EXPECT_NE(verify.err.find("offset 16"), std::string::npos) << verify.err;
    // Unlike the checksum case, info cannot show this file and exits 2.
    EXPECT_EQ(RunZdc({"info", bad.string()}).exitCode, 2);
}

TEST(InspectArguments, MissingFileOrFolderIsBadInput) {
    TempDir folder;
    // Both a path that does not exist and an existing folder must be refused by verify and by
    // info, each time with exit 2 and one error line.
    for (const std::string& path : {std::string("/nonexistent/file.ZDC"), folder.path().string()})
        for (const std::string command : {"verify", "info"}) {
            const ZdcRun run = RunZdc({command, path});
            EXPECT_EQ(run.exitCode, 2) << command << " " << path;
            EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
        }
}

TEST(InspectVersions, OlderHeadersShowTheirSections) {
    TempDir root;
    // Eight hand-built sections: empty at indexes 0 and 3 to 6, and pattern bytes of length 10, 20
    // and 30 at indexes 1, 2 and 7.
    const std::array<Bytes, 8> sections = {
        Bytes{}, PatternBytes(10, 1), PatternBytes(20, 2), Bytes{}, Bytes{}, Bytes{},
        Bytes{}, PatternBytes(30, 3)};
    for (const std::uint8_t version : {std::uint8_t{'d'}, std::uint8_t{'e'}}) {
        // The same sections go behind a header of version 'd', then of version 'e'; each is packed
        // to old.ZDC, overwriting the previous file.
        const Bytes stream = MakeHandStream(version, sections);
        const fs::path file = WriteFile(root / "old.ZDC", *Pack(stream, DownloadPassword()));
        const ZdcRun run = RunZdc({"info", "--json", file.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const json info = json::parse(run.out);
        EXPECT_EQ(info["header"]["version"], std::string(1, static_cast<char>(version)));
        // Both older versions report the same fixed header length.
        EXPECT_EQ(info["header"]["length"], 1896);
        // The ZIL section runs to the end; there are no allowed IDs.
        EXPECT_EQ(info["sections"][7]["length"], 30);
        EXPECT_EQ(info["sections"][7]["end"], stream.size());
        // An entry at index 8 is still reported, with length 0, so the section list keeps its
        // shape for older headers.
        EXPECT_EQ(info["sections"][8]["length"], 0);
        EXPECT_EQ(RunZdc({"verify", file.string()}).exitCode, 0);
    }
}

TEST(Password, IsNeverPrintedAndDecidesWhoCanOpen) {
    TempDir root;
    // Its O/S file is packed without a password, so only the download file needs one.
    CliDesign d = MakeCliDesign(ePT_K40_LARK, root.path());
    const std::pair<std::string, std::string> secret{"ZDC_PASSWORD", "Sesame-Secret-42"};
    const fs::path file = root / "secret.ZDC";
    std::string everything;
    // Gathers every call's stdout and stderr into everything so the last two checks cover all five
    // calls; withSecret passes the ZDC_PASSWORD pair to RunZdc.
    auto run = [&](const std::vector<std::string>& args, bool withSecret) {
        ZdcRun r = withSecret ? RunZdc(args, {secret}) : RunZdc(args);
        everything += r.out + r.err;
        return r.exitCode;
    };
    EXPECT_EQ(run({"make", d.designFile.string(), "-o", file.string(), "--program-dir",
                   d.full.programDir.string()},
                  true),
              0);
    EXPECT_EQ(run({"verify", file.string()}, true), 0);
    EXPECT_EQ(run({"info", "--json", file.string()}, true), 0);
    // The same file verifies with the password and fails without it, so the password, not the
    // file, decides the outcome.
    EXPECT_EQ(run({"verify", file.string()}, false), 1);
    EXPECT_EQ(run({"unpack", file.string(), "-o", (root / "x").string()}, false), 2);
    EXPECT_EQ(everything.find("Sesame"), std::string::npos);
    EXPECT_EQ(everything.find("TopazLeverKit"), std::string::npos);
}

TEST(Diff, SameFilesAgreeAndChangesAreListedByField) {
    TempDir root;
    CliDesign d = MakeCliDesign(ePT_Q870, root.path());
    // make reads whatever d.designFile holds at the time of the call, so a.ZDC and same.ZDC come
    // from the untouched design and b.ZDC from the edited one.
    auto make = [&](const fs::path& out) {
        return RunZdc({"make", d.designFile.string(), "-o", out.string(), "--program-dir",
                       d.full.programDir.string()})
            .exitCode;
    };
    ASSERT_EQ(make(root / "a.ZDC"), 0);
    ASSERT_EQ(make(root / "same.ZDC"), 0);
    d.doc["options"]["syncRtc"] = false;
    d.doc["allowedPlcIds"] = {7};
    WriteJson(d.designFile, d.doc);
    ASSERT_EQ(make(root / "b.ZDC"), 0);

    const ZdcRun same = RunZdc({"diff", (root / "a.ZDC").string(), (root / "same.ZDC").string()});
    // Identical files give exit 0 and no output; differing files give exit 1 and one line per
    // changed field; an unreadable path gives 2.
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_TRUE(same.out.empty()) << same.out;

    const ZdcRun differ = RunZdc({"diff", (root / "a.ZDC").string(), (root / "b.ZDC").string()});
    EXPECT_EQ(differ.exitCode, 1);
    EXPECT_NE(differ.out.find("options.syncRtc: A true, B false"), std::string::npos) << differ.out;
    // The section length counts four bytes per ID: two IDs give 8, the single ID 7 gives 4.
    EXPECT_NE(differ.out.find("sections.allowedPlcIds.length: A 8, B 4"), std::string::npos);
    EXPECT_NE(differ.out.find("allowedPlcIds: A [305419896,2147483649], B [7]"), std::string::npos);
    // Sections that did not change are not listed.
    EXPECT_EQ(differ.out.find("sections.os"), std::string::npos);

    const ZdcRun missing = RunZdc({"diff", (root / "a.ZDC").string(), "/nonexistent.ZDC"});
    EXPECT_EQ(missing.exitCode, 2);
}

} // namespace
} // namespace kvr::test
