// zdc keygen, sign and verify: round trips with zdc and with the stock minisign both
// ways, the four outcomes of verify with their exit codes, and bad inputs that give one
// line and never a crash or a printed secret.

#include "cli_fixtures.h"
#include "zdc_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Returns the minisign path fixed at build time. SetUp asserts it is non-empty, so an empty value
// fails every Signing test before any command runs.
std::string Minisign() {
    return MINISIGN_BINARY;
}

// Reads the whole file as bytes into a string, so signature and key files can be compared byte for
// byte and searched as text.
std::string Text(const fs::path& path) {
    const Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// Wraps a path in single quotes for the RunShell command lines, so the shell takes a path with
// spaces as one word.
std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

// The key id in a public key file's comment.
std::string KeyIdOf(const fs::path& pub) {
    // The key id is the text after the marker up to the next line feed. For a comment line ending
    // "public key 1A2B\n" this gives "1A2B".
    const std::string text = Text(pub);
    const std::string marker = "public key ";
    const std::size_t from = text.find(marker) + marker.size();
    return text.substr(from, text.find('\n', from) - from);
}

// Each test gets a fresh temporary root holding the made file Line3.ZDC and an unprotected zdc key
// pair (zdc.pub, zdc.key) that the tests sign and verify with.
class Signing : public ::testing::Test {
protected:
    // The order matters: minisign must be present first, then the download file is made, then the
    // keys are generated. Every test relies on all three.
    void SetUp() override {
        ASSERT_FALSE(Minisign().empty()) << "minisign is not installed (scripts/install-deps)";
        ASSERT_EQ(RunZdc({"make", d.designFile.string(), "-o", file.string(), "--program-dir",
                          d.full.programDir.string()})
                      .exitCode,
                  0);
        // With --no-passphrase, the secret key opens later without a prompt or passphrase file.
        const ZdcRun keygen =
            RunZdc({"keygen", "-p", pub.string(), "-s", key.string(), "--no-passphrase"});
        ASSERT_EQ(keygen.exitCode, 0) << keygen.err;
    }

    // Reads contentId from info --json. Tests build the expected trusted comment from it. A
    // failing info run leaves output that json::parse rejects by throwing, which fails the test.
    std::string ContentId(const fs::path& f) {
        const ZdcRun run = RunZdc({"info", "--json", f.string()});
        return json::parse(run.out)["contentId"];
    }

    // The exit code is checked with a non-fatal EXPECT and stdout is parsed regardless, so a wrong
    // exit code still lets the caller's field checks run and report.
    json VerifyJson(const std::vector<std::string>& extra, int expectedExit) {
        std::vector<std::string> args = {"verify", "--json", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const ZdcRun run = RunZdc(args);
        EXPECT_EQ(run.exitCode, expectedExit) << run.err;
        return json::parse(run.out);
    }

    // The fields are initialised in declaration order. root comes first, so d, file, pub and key
    // all build on an existing temporary folder.
    TempDir root;
    CliDesign d = MakeCliDesign(4, root.path());
    fs::path file = root / "Line3.ZDC";
    fs::path pub = root / "zdc.pub";
    fs::path key = root / "zdc.key";
};

// Checks that the secret key is owner-only, that signing twice gives identical signatures, that
// the trusted comment names the file and its content id, and that both stock minisign and zdc
// verify accept it.
TEST_F(Signing, ZdcSignatureIsReproducibleAndMinisignAcceptsIt) {
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    // Masking with 0777 keeps only the permission bits. 0600 is read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the secret key is for its owner alone";

    const ZdcRun signed1 = RunZdc({"sign", file.string(), "-s", key.string()});
    ASSERT_EQ(signed1.exitCode, 0) << signed1.err;
    // sign writes the signature beside the file under the file name plus ".minisig". verify and
    // stock minisign look for it there by default.
    const fs::path sig = file.string() + ".minisig";
    const std::string first = Text(sig);
    // The second sign overwrites the first. Equal text shows the signature, including its
    // comments, is reproducible.
    ASSERT_EQ(RunZdc({"sign", file.string(), "-s", key.string()}).exitCode, 0);
    EXPECT_EQ(Text(sig), first);

    // A tab separates the file name from the content id inside the trusted comment.
    const std::string trusted = "file:Line3.ZDC\tcontentId:" + ContentId(file);
    EXPECT_NE(first.find("\ntrusted comment: " + trusted + "\n"), std::string::npos) << first;

    // Stock minisign reports the verified comment as "Trusted comment:", with a capital T, in its
    // own output.
    const ZdcRun stock = RunShell(Minisign() + " -Vm " + Quote(file) + " -p " + Quote(pub));
    EXPECT_EQ(stock.exitCode, 0) << stock.out << stock.err;
    EXPECT_NE(stock.out.find("Trusted comment: " + trusted), std::string::npos) << stock.out;

    const ZdcRun verified = RunZdc({"verify", file.string(), "--pubkey", pub.string()});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_NE(verified.out.find("good signature by key " + KeyIdOf(pub)), std::string::npos)
        << verified.out;
}

TEST_F(Signing, MinisignKeysAndSignaturesWorkInZdc) {
    // -W makes the minisign key pair without a passphrase, so the following commands need no
    // input.
    const fs::path mpub = root / "m.pub", mkey = root / "m.key";
    ASSERT_EQ(
        RunShell(Minisign() + " -G -W -p " + Quote(mpub) + " -s " + Quote(mkey) + " >/dev/null")
            .exitCode,
        0);
    // Pre-hashed (the default) and legacy whole-file signatures, checked among several
    // keys as after a key rotation.
    for (const std::string& flags : {std::string(""), std::string(" -l")}) {
        SCOPED_TRACE("minisign -S" + flags);
        // The signature goes to a non-default name, so verify can only find it through --sig.
        const fs::path msig = root / "m.minisig";
        ASSERT_EQ(RunShell(Minisign() + " -S" + flags + " -s " + Quote(mkey) + " -m " +
                           Quote(file) + " -x " + Quote(msig) + " >/dev/null")
                      .exitCode,
                  0);
        // Both public keys are offered. verify must choose minisign's by key id and report that
        // key's path as publicKey.
        const json v = VerifyJson(
            {"--pubkey", pub.string(), "--pubkey", mpub.string(), "--sig", msig.string()}, 0);
        EXPECT_EQ(v["signature"]["outcome"], "good");
        EXPECT_EQ(v["signature"]["keyId"], KeyIdOf(mpub));
        EXPECT_EQ(v["signature"]["publicKey"], mpub.string());
    }

    // zdc signs with minisign's key; minisign checks it.
    ASSERT_EQ(RunZdc({"sign", file.string(), "-s", mkey.string(), "-c", "line 3 release"}).exitCode,
              0);
    // zdc wrote the signature to the default place beside the file, where stock minisign looks for
    // it.
    const ZdcRun stock = RunShell(Minisign() + " -Vm " + Quote(file) + " -p " + Quote(mpub));
    EXPECT_EQ(stock.exitCode, 0) << stock.out << stock.err;
}

// Walks through the outcomes good, unknownKey, bad and none, with exit code 0 only for good.
TEST_F(Signing, VerifyTellsEachOutcomeWithItsExitCode) {
    ASSERT_EQ(RunZdc({"sign", file.string(), "-s", key.string()}).exitCode, 0);
    const fs::path sig = file.string() + ".minisig";
    const std::string good = Text(sig);
    const fs::path otherPub = root / "other.pub";
    ASSERT_EQ(RunZdc({"keygen", "-p", otherPub.string(), "-s", (root / "other.key").string(),
                      "--no-passphrase"})
                  .exitCode,
              0);

    // Without keys verify checks the contents only, as before.
    EXPECT_EQ(VerifyJson({}, 0)["signature"], nullptr);

    // A good signature with good contents gives exit 0 and ok at both levels.
    json v = VerifyJson({"--pubkey", pub.string()}, 0);
    EXPECT_EQ(v["ok"], true);
    EXPECT_EQ(v["contents"]["ok"], true);
    EXPECT_EQ(v["signature"]["trustedComment"], "file:Line3.ZDC\tcontentId:" + ContentId(file));

    // An unknown key fails with exit 1, but the contents check still runs and reports ok on its
    // own.
    v = VerifyJson({"--pubkey", otherPub.string()}, 1);
    EXPECT_EQ(v["signature"]["outcome"], "unknownKey");
    EXPECT_EQ(v["contents"]["ok"], true);

    // The signature of another file: the second file's bytes differ by its IDs only.
    json design = d.doc;
    // A design with different allowed IDs makes a file whose bytes differ from Line3.ZDC, so
    // Line3's signature must not match it.
    design["allowedPlcIds"] = {5};
    WriteJson(root / "other.json", design);
    const fs::path other = root / "Other.ZDC";
    ASSERT_EQ(RunZdc({"make", (root / "other.json").string(), "-o", other.string(), "--program-dir",
                      d.full.programDir.string()})
                  .exitCode,
              0);
    // -p and -x are the short forms of --pubkey and --sig.
    const ZdcRun moved = RunZdc({"verify", other.string(), "-p", pub.string(), "-x", sig.string()});
    EXPECT_EQ(moved.exitCode, 1);
    EXPECT_NE(moved.err.find("bad signature: the signature does not match the file"),
              std::string::npos)
        << moved.err;

    // With the signature gone, the JSON outcome is none and the plain output says "no signature",
    // both with exit 1.
    fs::remove(sig);
    v = VerifyJson({"--pubkey", pub.string()}, 1);
    EXPECT_EQ(v["signature"]["outcome"], "none");
    const ZdcRun none = RunZdc({"verify", file.string(), "-p", pub.string()});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no signature"), std::string::npos);
}

// Altered or cut signature files: "bad signature" (exit 1) with a reason, never "good".
TEST_F(Signing, DamagedSignatureFilesAreBadSignatures) {
    ASSERT_EQ(RunZdc({"sign", file.string(), "-s", key.string()}).exitCode, 0);
    const fs::path sig = file.string() + ".minisig";
    const std::string good = Text(sig);
    // The marker "\ntrusted comment: " is 18 characters, so comment is the first character of the
    // comment text and comment - 18 is the line feed ending the signature line.
    const std::size_t comment = good.find("\ntrusted comment: ") + 18;
    std::string flipped = good;
    // Flips the twentieth character of the second line, inside the signature, between A and B. The
    // line always changes whatever it held.
    flipped[good.find('\n') + 20] = flipped[good.find('\n') + 20] == 'A' ? 'B' : 'A';
    // "FILE" overwrites the first four characters of the trusted comment ("file"). Only the case
    // changes, yet the comment is signed, so verify must call it bad.
    const std::pair<const char*, std::string> cases[] = {
        {"cut after the signature line", good.substr(0, comment - 18)},
        {"cut in the last line", good.substr(0, good.size() - 12)},
        {"one character of the signature", flipped},
        {"trusted comment edited", std::string(good).replace(comment, 4, "FILE")},
        {"empty", ""},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        WriteFile(sig, text);
        const ZdcRun run = RunZdc({"verify", file.string(), "-p", pub.string()});
        EXPECT_EQ(run.exitCode, 1);
        // Asserting exactly one stderr line keeps each damaged case to a single message.
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find("bad signature: "), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("good"), std::string::npos);
    }
}

// Unusable inputs are bad input (exit 2): one line on standard error, nothing secret.
TEST_F(Signing, BadInputsGiveOneLineAndExitTwo) {
    WriteFile(root / "not-a-zdc.bin", std::string_view("plain bytes"));
    // Takes the first 40 characters of the secret key file's second line. No error message may
    // contain them.
    const std::string secretLine = Text(key).substr(Text(key).find('\n') + 1, 40);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {"secret key given as public key",
         {"verify", file.string(), "-p", key.string()},
         "not a minisign public key (it holds a secret key)"},
        {"missing public key",
         {"verify", file.string(), "-p", (root / "none.pub").string()},
         "file not found"},
        {"public key given as secret key",
         {"sign", file.string(), "-s", pub.string()},
         "not a minisign secret key (it holds a public key)"},
        {"signing what is not a download file",
         {"sign", (root / "not-a-zdc.bin").string(), "-s", key.string()},
         "not a usable download file"},
        {"--sig without a key",
         {"verify", file.string(), "--sig", "x.minisig"},
         "--sig needs at least one --pubkey"},
        {"keygen over an existing key",
         {"keygen", "-p", pub.string(), "-s", (root / "new.key").string(), "--no-passphrase"},
         "already exists; give --force"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZdcRun run = RunZdc(c.args);
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(secretLine), std::string::npos);
    }
    // The keygen case is refused because zdc.pub exists. The new secret key path must stay absent
    // too.
    EXPECT_FALSE(fs::exists(root / "new.key")) << "a refused keygen writes nothing";
}

// A container that unpacks is not yet a download file: sign asks what verify asks.
TEST_F(Signing, OnlyWhatOpensAsADownloadFileIsSigned) {
    // unpack yields the inner download file, which is then damaged or replaced and packed again.
    // The container opens, but its contents do not.
    ASSERT_EQ(RunZdc({"unpack", file.string(), "-o", (root / "inner.bin").string()}).exitCode, 0);
    Bytes broken = ReadBytes(root / "inner.bin");
    broken[82] ^= 0x20; // the header checksum no longer holds
    WriteFile(root / "broken.bin", broken);
    WriteFile(root / "text.bin", Bytes{'n', 'o', ' ', 'd', 'e', 's', 'i', 'g', 'n'});
    const std::pair<const char*, const char*> cases[] = {
        {"broken.bin", "header checksum does not hold"},
        {"text.bin", "not a usable download file"},
    };
    for (const auto& [raw, expected] : cases) {
        SCOPED_TRACE(raw);
        const fs::path packed = root / (std::string(raw) + ".ZDC");
        // pack succeeds on these bytes, so the refusal must come from sign checking the contents
        // as verify does.
        ASSERT_EQ(RunZdc({"pack", (root / raw).string(), "-o", packed.string()}).exitCode, 0);
        const ZdcRun run = RunZdc({"sign", packed.string(), "-s", key.string()});
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find("nothing was signed"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        // A refused sign leaves no signature file behind.
        EXPECT_FALSE(fs::exists(packed.string() + ".minisig"));
    }
}

// keygen over existing keys fails with exit 2 and leaves the public key unchanged. With --force it
// succeeds and writes a different key.
TEST_F(Signing, KeygenReplacesKeysOnlyWithForce) {
    const std::string before = Text(pub);
    EXPECT_EQ(
        RunZdc({"keygen", "-p", pub.string(), "-s", key.string(), "--no-passphrase"}).exitCode, 2);
    EXPECT_EQ(Text(pub), before);
    EXPECT_EQ(
        RunZdc({"keygen", "-p", pub.string(), "-s", key.string(), "--no-passphrase", "--force"})
            .exitCode,
        0);
    EXPECT_NE(Text(pub), before);
}

// Passphrase-protected keys as minisign protects them (scrypt with 1 GiB of memory: a few
// seconds per key opened). Both tools open each other's keys.
TEST_F(Signing, ProtectedKeysOpenInBothToolsAndOnlyWithThePassphrase) {
    const fs::path ppub = root / "p.pub", pkey = root / "p.key";
    const std::string passphrase = "Harbour crane 7 at dawn";
    WriteFile(root / "pass.txt", passphrase + "\n");
    WriteFile(root / "wrong.txt", std::string_view("Harbour crane 8 at dawn\n"));

    // The passphrase reaches keygen through an environment variable, passed as RunZdc's second
    // argument.
    const ZdcRun keygen = RunZdc({"keygen", "-p", ppub.string(), "-s", pkey.string(),
                                  "--passphrase-env", "KVR_TEST_PASSPHRASE"},
                                 {{"KVR_TEST_PASSPHRASE", passphrase}});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.err;
    EXPECT_NE(keygen.out.find("protected by the passphrase"), std::string::npos);
    // The passphrase must not appear as plain text in the protected key file.
    EXPECT_EQ(Text(pkey).find(passphrase), std::string::npos);

    // A wrong passphrase gives exit 2 and one error line that does not echo the passphrase, and no
    // signature is written.
    const ZdcRun wrong = RunZdc({"sign", file.string(), "-s", pkey.string(), "--passphrase-file",
                                 (root / "wrong.txt").string()});
    EXPECT_EQ(wrong.exitCode, 2);
    ASSERT_EQ(wrong.ErrLines().size(), 1u) << wrong.err;
    EXPECT_NE(wrong.err.find("wrong passphrase"), std::string::npos);
    EXPECT_EQ(wrong.err.find("Harbour"), std::string::npos);
    EXPECT_FALSE(fs::exists(file.string() + ".minisig"));

    // minisign reads the passphrase from standard input when it is not a terminal.
    const ZdcRun stockSign = RunShell(Minisign() + " -S -s " + Quote(pkey) + " -m " + Quote(file) +
                                      " < " + Quote(root / "pass.txt") + " >/dev/null");
    ASSERT_EQ(stockSign.exitCode, 0) << stockSign.err;
    // zdc verifies, with the matching public key, the signature minisign made from the
    // zdc-protected key.
    EXPECT_EQ(VerifyJson({"-p", ppub.string()}, 0)["signature"]["outcome"], "good");

    const fs::path mpub = root / "m.pub", mkey = root / "m.key";
    // minisign -G asks for the passphrase and then its confirmation, so the input holds it twice.
    WriteFile(root / "twice.txt", passphrase + "\n" + passphrase + "\n");
    ASSERT_EQ(RunShell(Minisign() + " -G -p " + Quote(mpub) + " -s " + Quote(mkey) + " < " +
                       Quote(root / "twice.txt") + " >/dev/null")
                  .exitCode,
              0);
    // zdc opens minisign's protected key with the passphrase from a file.
    const ZdcRun zdcSign = RunZdc({"sign", file.string(), "-s", mkey.string(), "--passphrase-file",
                                   (root / "pass.txt").string()});
    ASSERT_EQ(zdcSign.exitCode, 0) << zdcSign.err;
    // Stock minisign accepts what zdc signed with minisign's own protected key.
    EXPECT_EQ(RunShell(Minisign() + " -Vm " + Quote(file) + " -p " + Quote(mpub)).exitCode, 0);
}

} // namespace
} // namespace kvr::test
