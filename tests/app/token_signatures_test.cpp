// Make File signing with a key on a software token (SoftHSM2), opened in the designer's own
// process: the signature is the one zdc sign writes with the same URI, the URI is kept as
// typed and never with its PIN, and every refusal leaves the made file unsigned.

#include "../ui/modal_helper.h"
#include "designer_fixture.h"
#include "file_properties/designer_settings.h"
#include "project/allowed_id_list.h"
#include "support/process_run.h"
#include "support/soft_token.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

const QString kWrongPin = u"99119911"_s;

std::string Text(const fs::path& path) {
    const Bytes bytes = ReadFileOrFail(path);
    return std::string(bytes.begin(), bytes.end());
}

class TokenSignatureTest : public DesignerTest {
protected:
    void SetUp() override {
        if (const char* before = std::getenv("SOFTHSM2_CONF"))
            savedConf = before;
        if (!SoftTokenToolsPresent())
            GTEST_SKIP() << "SoftHSM2 or opensc's pkcs11-tool is not installed "
                            "(scripts/install-deps installs them)";
        WriteFile(root / "files" / "PROGRAM.QDF", MakeEnhancedAppImage());
        token.emplace(root / "token");
        token->MakeKey("release");
        // The designer loads the token's module in its own process.
        for (const auto& [name, value] : token->Env())
            if (name == "SOFTHSM2_CONF")
                ::setenv(name.c_str(), value.c_str(), 1);
    }

    void TearDown() override {
        if (savedConf)
            ::setenv("SOFTHSM2_CONF", savedConf->c_str(), 1);
        else
            ::unsetenv("SOFTHSM2_CONF");
    }

    // Types key into the signing key field of the properties window; the messages it gave.
    QStringList TypeSigningKey(const QString& key) {
        QStringList said;
        bool ran = false;
        WhenModalShows([&](QWidget* dialog) {
            ran = true;
            dialog->findChild<QTabWidget*>(u"tabFileProperties"_s)->setCurrentIndex(1);
            auto* field = dialog->findChild<QLineEdit*>(u"txtSigningKey"_s);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, key);
            QTest::keyClick(field, Qt::Key_Return);
            said = TakeMessages();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Trigger(u"ID_FileProperties"_s);
        EXPECT_TRUE(ran) << "the properties window opens";
        return said;
    }

    MakeOutcome MakeDesignAs(const fs::path& target) {
        Browse(u"cmdAppBrowse"_s, root / "files" / "PROGRAM.QDF");
        PickPlcCommand(2);
        return MakeFileAs(target);
    }

    // zdc run with this token, the module found as the designer finds it.
    ProcessRun Zdc(std::vector<std::string> args) {
        args.insert(args.begin(), ZDC_BINARY);
        return RunProcess(args, token->Env());
    }

    std::optional<SoftToken> token;
    std::optional<std::string> savedConf;
};

// A user types the URI, makes the file and types the PIN: the signature is byte for byte
// what zdc sign writes with the same URI, and the stock minisign accepts it with the key
// zdc exports from the token.
TEST_F(TokenSignatureTest, MadeFileIsSignedOnTheTokenAsZdcSignsIt) {
    const QString uri = QString::fromStdString(SoftToken::Uri("release"));
    Start(u"/t:Q870"_s);
    EXPECT_TRUE(TypeSigningKey(uri).isEmpty());
    EXPECT_EQ(DesignerSettings(configFolder).SigningKeyFile(), uri) << "kept as typed";

    const fs::path target = root / "out" / "press.ZDC";
    fs::create_directories(target.parent_path());
    passphrases.answers.push_back(QString::fromLatin1(kSoftTokenPin));
    ASSERT_EQ(MakeDesignAs(target), MakeOutcome::Made) << TakeMessages().join(u'\n').toStdString();
    ASSERT_EQ(passphrases.asked.size(), 1u);
    EXPECT_EQ(passphrases.asked[0].prompt, u"PIN of the token key release on token plant:"_s);
    EXPECT_TRUE(passphrases.asked[0].title.startsWith(u"Sign "_s));
    for (const QString& text : TakeMessages())
        EXPECT_FALSE(text.contains(u"unsigned"_s)) << text.toStdString();
    const fs::path sig = root / "out" / "press.ZDC.minisig";
    ASSERT_TRUE(fs::exists(sig));
    EXPECT_EQ(Text(configFolder / "designer.conf").find(kSoftTokenPin), std::string::npos);

    const fs::path pinFile = WriteFile(root / "pin", std::string(kSoftTokenPin) + "\n");
    const fs::path byZdc = root / "zdc.minisig";
    const ProcessRun signedByZdc = Zdc({"sign", target.string(), "--key", uri.toStdString(),
                                        "--pin-file", pinFile.string(), "-x", byZdc.string()});
    ASSERT_EQ(signedByZdc.exitCode, 0) << signedByZdc.err;
    EXPECT_EQ(Text(sig), Text(byZdc));

    if (std::string(MINISIGN_BINARY).empty())
        GTEST_SKIP() << "minisign is not installed";
    const fs::path pub = root / "release.pub";
    const ProcessRun exported = Zdc({"keygen", "--export-public", uri.toStdString(), "-p",
                                     pub.string(), "--pin-file", pinFile.string()});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const ProcessRun checked = RunProcess(
        {MINISIGN_BINARY, "-Vm", target.string(), "-p", pub.string(), "-x", sig.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
}

// A URI whose pin-source names a file signs without a question; when that file is where
// the signature would go, it is refused and the PIN file stays as it was.
TEST_F(TokenSignatureTest, PinSourceFileGivesThePinAndIsNeverOverwritten) {
    const fs::path target = root / "out" / "press.ZDC";
    const fs::path sig = root / "out" / "press.ZDC.minisig";
    fs::create_directories(target.parent_path());
    const fs::path pinFile = WriteFile(root / "pin", std::string(kSoftTokenPin) + "\n");
    Start(u"/t:Q870"_s);
    EXPECT_TRUE(TypeSigningKey(QString::fromStdString(SoftToken::Uri("release") +
                                                      "?pin-source=" + pinFile.string()))
                    .isEmpty());
    ASSERT_EQ(MakeDesignAs(target), MakeOutcome::Made);
    EXPECT_TRUE(passphrases.asked.empty());
    EXPECT_TRUE(TakeMessages().filter(u"unsigned"_s).isEmpty());
    EXPECT_TRUE(fs::exists(sig));

    WriteFile(sig, std::string(kSoftTokenPin) + "\n");
    EXPECT_TRUE(TypeSigningKey(QString::fromStdString(SoftToken::Uri("release") +
                                                      "?pin-source=file://" + sig.string()))
                    .isEmpty());
    messages.answers.push_back(IDYES); // replace the file made before
    ASSERT_EQ(MakeDesignAs(target), MakeOutcome::Made);
    const QStringList said = TakeMessages().filter(u"unsigned"_s);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(u"PIN file"_s)) << said[0].toStdString();
    EXPECT_EQ(Text(sig), std::string(kSoftTokenPin) + "\n");
}

struct TokenEnding {
    const char* name;
    std::string key;               // typed into the window
    std::optional<QString> pin;    // the answer to the PIN question; nullopt: Cancel
    const char* refused;           // in the window's refusal; empty: the key is kept
    const char* reason;            // in the unsigned message; empty: nothing said on Make File
    const char* otherKeyType = ""; // a second key "other" of this type, as pkcs11-tool makes it
};

void PrintTo(const TokenEnding& c, std::ostream* os) {
    *os << c.name;
}

class TokenEndingTest : public TokenSignatureTest,
                        public ::testing::WithParamInterface<TokenEnding> {};

// The file is made whole and said to be unsigned with the token's reason; the signature of
// the earlier file at that name goes; no message ever shows the PIN or the URI holding it.
TEST_P(TokenEndingTest, FileIsMadeUnsignedAndTheEarlierSignatureGoes) {
    const TokenEnding& c = GetParam();
    if (!std::string(c.otherKeyType).empty())
        token->MakeKey("other", c.otherKeyType);
    clsProject earlierDesign;
    earlierDesign.SetPlcType(ePT_Q870);
    earlierDesign.AppFileName = (root / "files" / "PROGRAM.QDF").string();
    earlierDesign.LetAllowedPlcIds(AllowedIdsToBytes({1}));
    const fs::path target = MakeDesignFile(earlierDesign, programDir, root / "out" / "line.ZDC");
    const fs::path sig = root / "out" / "line.ZDC.minisig";
    WriteFile(sig, "untrusted comment: the earlier file's\n");
    const std::string earlier = Text(target);
    Start(u"/t:Q870"_s);

    const QStringList refusal = TypeSigningKey(QString::fromStdString(c.key));
    if (std::string(c.refused).empty()) {
        EXPECT_TRUE(refusal.isEmpty()) << refusal.join(u'\n').toStdString();
        EXPECT_EQ(DesignerSettings(configFolder).SigningKeyFile().toStdString(), c.key);
    } else {
        ASSERT_EQ(refusal.size(), 1);
        EXPECT_TRUE(refusal[0].contains(QString::fromLatin1(c.refused)))
            << refusal[0].toStdString();
        EXPECT_FALSE(refusal[0].contains(QString::fromLatin1(kSoftTokenPin)));
        EXPECT_TRUE(DesignerSettings(configFolder).SigningKeyFile().isEmpty());
        EXPECT_FALSE(fs::exists(configFolder / "designer.conf") &&
                     Text(configFolder / "designer.conf").find(kSoftTokenPin) != std::string::npos);
    }

    passphrases.answers.push_back(c.pin);
    messages.answers.push_back(IDYES); // replace the earlier file
    ASSERT_EQ(MakeDesignAs(target), MakeOutcome::Made);
    EXPECT_NE(Text(target), earlier);
    EXPECT_FALSE(fs::exists(sig));

    ExpectSigningOutcome(TakeMessages(), target, c.reason,
                         {QString::fromLatin1(kSoftTokenPin), kWrongPin});
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TokenEndingTest,
    ::testing::Values(
        TokenEnding{"wrongPin", SoftToken::Uri("release"), kWrongPin, "", "wrong PIN"},
        TokenEnding{"cancelledPin", SoftToken::Uri("release"), std::nullopt, "",
                    "no PIN was given"},
        TokenEnding{"keyMissing", SoftToken::Uri("gone"), QString::fromLatin1(kSoftTokenPin), "",
                    "key missing"},
        TokenEnding{"notEd25519", SoftToken::Uri("other"), QString::fromLatin1(kSoftTokenPin), "",
                    "is not Ed25519", "EC:prime256v1"},
        TokenEnding{"moduleMissing",
                    SoftToken::Uri("release") + "?module-path=/nonexistent/libnone.so",
                    QString::fromLatin1(kSoftTokenPin), "", "libnone.so is missing"},
        TokenEnding{"pinValueRefused", SoftToken::Uri("release") + "?pin-value=" + kSoftTokenPin,
                    std::nullopt, "pin-source", ""},
        TokenEnding{"notAUri", "pkcs11:token=plant;object=%zz", std::nullopt, "not valid", ""}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace kvr::test
