// Keys on a PKCS#11 token: zdc sign, keygen --export-public and batch makes against a real
// software token. The signature files are minisign's (the stock tool accepts them) and the
// same bytes a key file with the same key gives; every refusal names the token and the
// reason, writes nothing and never shows the PIN.

#include "cli_fixtures.h"
#include "support/soft_token.h"
#include "units_fixture.h"
#include "zdc_process.h"

#include "signing/minisign_keys.h"
#include "signing/signer.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;

// Reads the whole file as bytes and returns them as a string, so signature and key files can be
// compared byte for byte and searched as text.
std::string Text(const fs::path& path) {
    const Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// Runs the stock minisign tool in verify mode on file, public key and signature, each path in
// single quotes for the shell; exit code 0 means minisign accepted the signature.
ZdcRun Minisign(const fs::path& file, const fs::path& pub, const fs::path& sig) {
    return RunShell(std::string(MINISIGN_BINARY) + " -Vm '" + file.string() + "' -p '" +
                    pub.string() + "' -x '" + sig.string() + "'");
}

// Each test gets a fresh temporary folder, a software token under root/token with a key labelled
// "release", and an unsigned Line3.ZDC made from the design, ready to sign.
class TokenSigning : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping rather than failing lets the suite pass on machines without the token tools.
        if (!SoftTokenToolsPresent())
            GTEST_SKIP() << "SoftHSM2 or opensc's pkcs11-tool is not installed "
                            "(scripts/install-deps installs them)";
        // MINISIGN_BINARY is fixed when the tests are built; an empty value fails the test instead
        // of skipping it, because minisign's verdict is part of what these tests check.
        ASSERT_FALSE(std::string(MINISIGN_BINARY).empty()) << "minisign is not installed";
        // The token is built only after the skip check, so a skipped test never tries to create
        // one.
        token.emplace(root / "token");
        token->MakeKey("release");
        // Every test signs this file, so it must exist before any sign call.
        ASSERT_EQ(RunZdc({"make", d.designFile.string(), "-o", file.string(), "--program-dir",
                          d.full.programDir.string()})
                      .exitCode,
                  0);
    }

    // Appends the token's environment after the caller's entries and runs zdc with both.
    ZdcRun Zdc(std::vector<std::string> args, Env env = {}) {
        const Env own = token->Env();
        env.insert(env.end(), own.begin(), own.end());
        return RunZdc(args, env);
    }

    // zdc sign with the token's module and the PIN from a file, then args.
    ZdcRun SignOnToken(const std::string& uri, const std::vector<std::string>& extra) {
        // No -x is given, so the signature lands at the default path, which is what the fixture's
        // sig member names.
        std::vector<std::string> args = {"sign", file.string(),     "--key",
                                         uri,    "--pkcs11-module", kSoftTokenModule};
        args.insert(args.end(), extra.begin(), extra.end());
        return Zdc(args);
    }

    // The module named, or left to the system's p11-kit configuration, where the software
    // token's package registers it.
    fs::path ExportPublic(const std::string& uri, const std::string& name,
                          bool namedModule = true) {
        // Exports the key's public half to root/name, reading the PIN from pinFile.
        const fs::path pub = root / name;
        std::vector<std::string> args = {"keygen",     "--export-public", uri, "-p", pub.string(),
                                         "--pin-file", pinFile.string()};
        if (namedModule)
            args.insert(args.end(), {"--pkcs11-module", kSoftTokenModule});
        const ZdcRun run = Zdc(args);
        // EXPECT rather than ASSERT because the function returns a value; on failure the path is
        // still returned and the caller's comparison of its contents fails instead.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return pub;
    }

    // Declared first so it is constructed first: d, file, sig and pinFile are all built inside it
    // when the fixture is constructed, before SetUp runs.
    TempDir root;
    CliDesign d = MakeCliDesign(4, root.path());
    fs::path file = root / "Line3.ZDC";
    fs::path sig = root / "Line3.ZDC.minisig";
    // The PIN file ends in a newline, as a file written by hand usually does; the refusal test
    // checks it still holds exactly these bytes.
    fs::path pinFile = WriteFile(root / "pin", std::string(kSoftTokenPin) + "\n");
    std::optional<SoftToken> token;
};

// The public key is exported first, then checked by both minisign and zdc verify; the sign output
// must name the token "plant".
TEST_F(TokenSigning, SignatureFromTheTokenPassesMinisignAndVerify) {
    const fs::path pub = ExportPublic(SoftToken::Uri("release"), "release.pub");
    const ZdcRun signed1 = SignOnToken(SoftToken::Uri("release"), {"--pin-file", pinFile});
    ASSERT_EQ(signed1.exitCode, 0) << signed1.err;
    EXPECT_NE(signed1.out.find("on token \"plant\""), std::string::npos) << signed1.out;

    const ZdcRun stock = Minisign(file, pub, sig);
    EXPECT_EQ(stock.exitCode, 0) << stock.out << stock.err;
    const ZdcRun verify = Zdc({"verify", file.string(), "-p", pub.string()});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    EXPECT_NE(verify.out.find("good signature"), std::string::npos) << verify.out;

    // Ed25519 is deterministic: the token signs the same file the same way again, and a
    // second export (another machine, the module named in the URI or found in the system's
    // configuration) gives the same key file.
    const std::string first = Text(sig);
    // The second signature overwrites sig, and Text(sig) is compared with the first run's bytes.
    ASSERT_EQ(SignOnToken(SoftToken::Uri("release"), {"--pin-file", pinFile}).exitCode, 0);
    EXPECT_EQ(Text(sig), first);
    // Here the module path travels in the URI's module-path query instead of the --pkcs11-module
    // option.
    const fs::path again =
        ExportPublic(SoftToken::Uri("release") + "?module-path=" + kSoftTokenModule, "again.pub");
    EXPECT_EQ(Text(again), Text(pub));
    // With namedModule false, no module option is passed, so the module must be found through the
    // system's p11-kit configuration.
    EXPECT_EQ(Text(ExportPublic(SoftToken::Uri("release"), "system.pub", false)), Text(pub));
}

// The same 32-byte seed goes into the token and, through libsodium, into a key file, so both paths
// should sign alike.
TEST_F(TokenSigning, SameKeyOnTheTokenAndInAFileGivesTheSameBytes) {
    std::array<std::uint8_t, 32> seed{};
    // The seed is the bytes 0xA0 to 0xBF: i runs from 0 to 31.
    for (std::size_t i = 0; i < seed.size(); ++i)
        seed[i] = static_cast<std::uint8_t>(0xA0 + i);
    token->ImportEd25519Seed("imported", seed);
    // sodium_init returns 0 on first setup and 1 if already set up; only a negative value is a
    // failure.
    ASSERT_GE(sodium_init(), 0);
    signing::SecretKey key;
    std::array<std::uint8_t, 32> pk{};
    // libsodium derives the public key into pk and the secret key into key.key from the seed; the
    // key ID is then computed from pk, as the token-side export must also do.
    crypto_sign_seed_keypair(pk.data(), key.key.data(), seed.data());
    key.id = signing::KeyIdOfPublicKey(pk);
    auto keyText = signing::FormatSecretKey(key, std::nullopt);
    ASSERT_TRUE(keyText);
    const fs::path keyFile = WriteFile(root / "same.key", *keyText);

    const fs::path fromFile = root / "file.minisig";
    const fs::path fromToken = root / "token.minisig";
    const ZdcRun byFile =
        Zdc({"sign", file.string(), "-s", keyFile.string(), "-x", fromFile.string()});
    ASSERT_EQ(byFile.exitCode, 0) << byFile.err;
    const ZdcRun byToken =
        SignOnToken(SoftToken::Uri("imported"), {"--pin-file", pinFile, "-x", fromToken});
    ASSERT_EQ(byToken.exitCode, 0) << byToken.err;
    // Equal files mean the same key ID and the same Ed25519 signature, which is deterministic for
    // the same key and message.
    EXPECT_EQ(Text(fromToken), Text(fromFile));
    // The token's exported public key must equal the one derived in-process from the seed.
    EXPECT_EQ(Text(ExportPublic(SoftToken::Uri("imported"), "imported.pub")),
              signing::FormatPublicKey(key.Public()));
}

// Each case gives the PIN in one way: an option naming a file, an option naming an environment
// variable (set through c.env), the PIN in the URI, or a pin-source in the URI as a file: URI or a
// bare path.
TEST_F(TokenSigning, PinComesFromEachWayOfGivingIt) {
    const std::string pinPath = pinFile.string();
    struct Case {
        const char* name;
        std::string uriTail;
        std::vector<std::string> extra;
        Env env;
    };
    const std::vector<Case> cases = {
        {"--pin-file", "", {"--pin-file", pinPath}, {}},
        {"--pin-env", "", {"--pin-env", "PLANT_PIN"}, {{"PLANT_PIN", kSoftTokenPin}}},
        {"pin-value", std::string("?pin-value=") + kSoftTokenPin, {}, {}},
        {"pin-source file: URI", "?pin-source=file://" + pinPath, {}, {}},
        {"pin-source path", "?pin-source=" + pinPath, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the signature first means the exists check proves this case wrote it.
        fs::remove(sig);
        std::vector<std::string> args = {"sign",
                                         file.string(),
                                         "--key",
                                         SoftToken::Uri("release") + c.uriTail,
                                         "--pkcs11-module",
                                         kSoftTokenModule};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ZdcRun run = Zdc(args, c.env);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::exists(sig));
        // However the PIN was given, it must not be echoed on either stream.
        EXPECT_EQ(run.out.find(kSoftTokenPin), std::string::npos);
        EXPECT_EQ(run.err.find(kSoftTokenPin), std::string::npos);
    }
}

TEST_F(TokenSigning, RefusalsNameTheTokenAndTheReasonAndWriteNothing) {
    // An EC P-256 key on the same token feeds the "not Ed25519" case.
    token->MakeKey("p256", "EC:prime256v1");
    const fs::path wrongPin = WriteFile(root / "wrong-pin", "99119911\n");
    // A text file named like a library, so loading it as a module fails.
    const fs::path notAModule = WriteFile(root / "not-a-module.so", "text, not a library\n");
    const std::string release = SoftToken::Uri("release");
    struct Case {
        const char* name;
        std::vector<std::string> args; // after FILE
        std::vector<std::string> expected;
    };
    const std::string module = kSoftTokenModule;
    // The "PIN from a program" URI percent-encodes a pipe to cat, which must be refused as a
    // pin-source.
    const std::vector<Case> cases = {
        {"wrong PIN",
         {"--key", release, "--pkcs11-module", module, "--pin-file", wrongPin},
         {"token \"plant\"", "wrong PIN"}},
        {"key missing",
         {"--key", SoftToken::Uri("release-2031"), "--pkcs11-module", module, "--pin-file",
          pinFile},
         {"token \"plant\"", "key missing", "release-2031"}},
        {"not Ed25519",
         {"--key", SoftToken::Uri("p256"), "--pkcs11-module", module, "--pin-file", pinFile},
         {"token \"plant\"", "\"p256\" is not Ed25519", "ECDSA"}},
        {"module missing",
         {"--key", release, "--pkcs11-module", (root / "gone.so").string(), "--pin-file", pinFile},
         {"module", "gone.so", "missing"}},
        {"module not loadable",
         {"--key", release + "?module-path=" + notAModule.string(), "--pin-file", pinFile},
         {"module", "not-a-module.so", "cannot be loaded"}},
        {"no such token",
         {"--key", "pkcs11:token=office;object=release", "--pkcs11-module", module, "--pin-file",
          pinFile},
         {"no token \"office\""}},
        {"PIN from a program",
         {"--key", release + "?pin-source=%7Ccat%20" + pinFile.string(), "--pkcs11-module", module},
         {"pin-source", "only a file path"}},
        {"PIN given twice",
         {"--key", release + "?pin-value=" + kSoftTokenPin, "--pkcs11-module", module, "--pin-file",
          pinFile},
         {"give it one way"}},
        {"signature written over the PIN file",
         {"--key", release + "?pin-source=" + pinFile.string(), "--pkcs11-module", module, "-x",
          pinFile},
         {"same file as the PIN file"}},
        {"passphrase option for a token key",
         {"--key", release, "--passphrase-file", pinFile},
         {"PIN, not a passphrase"}},
    };
    // Every refusal exits with 2, writes no signature, and puts each expected fragment on standard
    // error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"sign", file.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ZdcRun run = Zdc(args);
        EXPECT_EQ(run.exitCode, 2) << run.out;
        EXPECT_FALSE(fs::exists(sig));
        ASSERT_FALSE(run.ErrLines().empty());
        for (const std::string& part : c.expected)
            EXPECT_NE(run.err.find(part), std::string::npos) << part << " in: " << run.err;
        // The PIN file is untouched, including in the case that names it as the signature output.
        EXPECT_EQ(Text(pinFile), std::string(kSoftTokenPin) + "\n");
        // Neither the right PIN nor the wrong one may appear in either stream.
        for (const char* secret : {kSoftTokenPin, "99119911"}) {
            EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
            EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
        }
    }
}

// Batch makes of the three units in kUnitTable, signed with the token's "release" key.
class TokenBatch : public UnitsFixture {
protected:
    void SetUp() override {
        if (!SoftTokenToolsPresent())
            GTEST_SKIP() << "SoftHSM2 or opensc's pkcs11-tool is not installed "
                            "(scripts/install-deps installs them)";
        token.emplace(root / "token");
        token->MakeKey("release");
    }
    // The token's environment, the PIN in PLANT_PIN, and env.
    Env TokenEnv(const std::string& pin, Env env = {}) const {
        const Env own = token->Env();
        env.insert(env.end(), own.begin(), own.end());
        env.emplace_back("PLANT_PIN", pin);
        return env;
    }
    // The module is a parameter so a test can put the test module, which forwards to the software
    // token, in front of it.
    ZdcRun BatchOnToken(const std::string& module, const std::string& pin, Env env = {}) {
        return RunZdc(BatchArgs({"--sign", SoftToken::Uri("release"), "--pkcs11-module", module,
                                 "--pin-env", "PLANT_PIN"}),
                      TokenEnv(pin, env));
    }
    std::optional<SoftToken> token;
};

// The module in between refuses a second login: the batch logs in once for all its units.
TEST_F(TokenBatch, EveryUnitIsSignedOnTheTokenAfterOneLogin) {
    // With KVR_TEST_TOKEN_ONE_LOGIN set, the test module answers any login after the first with
    // CKR_PIN_LOCKED, so exit code 0 means a single login served the whole batch.
    const ZdcRun run =
        BatchOnToken(TEST_TOKEN_MODULE, kSoftTokenPin, {{"KVR_TEST_TOKEN_ONE_LOGIN", "1"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path pub = root / "release.pub";
    // The export is a separate zdc process loading the software token's module directly, so its
    // login is not counted against the batch.
    const ZdcRun exported =
        RunZdc({"keygen", "--export-public", SoftToken::Uri("release"), "-p", pub.string(),
                "--pkcs11-module", kSoftTokenModule, "--pin-env", "PLANT_PIN"},
               TokenEnv(kSoftTokenPin));
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The unit names come from kUnitTable; each unit file's .minisig is checked by stock minisign.
    for (const char* unit : {"Press-01", "press-02", "Oven_3"}) {
        SCOPED_TRACE(unit);
        const fs::path unitFile = out / (std::string(unit) + ".ZDC");
        const ZdcRun stock = Minisign(unitFile, pub, unitFile.string() + ".minisig");
        EXPECT_EQ(stock.exitCode, 0) << stock.out << stock.err;
    }
}

// The module in between pulls the token out after three signatures: the first unit is
// signed (two signatures), the next one is not.
TEST_F(TokenBatch, TokenPulledOutMidBatchLeavesNothing) {
    // KVR_TEST_TOKEN_SIGNATURES=3 makes the test module answer CKR_DEVICE_REMOVED once three
    // signatures have been made.
    const ZdcRun run =
        BatchOnToken(TEST_TOKEN_MODULE, kSoftTokenPin, {{"KVR_TEST_TOKEN_SIGNATURES", "3"}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("token \"plant\" was removed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    ExpectNothingWritten();
}

TEST_F(TokenBatch, WrongPinStopsBeforeAnyUnit) {
    // A wrong PIN goes straight to the software token's module; the batch must stop before making
    // any unit.
    const ZdcRun run = BatchOnToken(kSoftTokenModule, "99119911");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("token \"plant\": wrong PIN"), std::string::npos) << run.err;
    // The wrong PIN must not be echoed in the error.
    EXPECT_EQ(run.err.find("99119911"), std::string::npos);
    ExpectNothingWritten();
}

} // namespace
} // namespace kvr::test
