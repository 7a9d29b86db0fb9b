// Signatures in the designer, with real key files: the outcome shown in the status bar
// when a file is opened, signing on Make File (and every way it can end unsigned), the
// trusted keys kept in the user's configuration, and the file properties window.

#include "../ui/modal_helper.h"
#include "designer_fixture.h"
#include "dlfile/content_hasher.h"
#include "dlfile/file_io.h"
#include "file_properties/designer_settings.h"
#include "project/allowed_id_list.h"
#include "report/file_to_sign.h"
#include "signing/minisign_keys.h"
#include "signing/minisign_signature.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <sodium.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

constexpr signing::KdfLimits kQuickLimits{crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_MIN,
                                          crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_MIN};
const QString kPassphrase = u"correct horse battery"_s;

struct KeyPair {
    signing::SecretKey key;
    fs::path pub;
    fs::path protectedKey;   // needs kPassphrase
    fs::path unprotectedKey; // needs none
    std::string id;
};

std::string Text(const fs::path& path) {
    const Bytes bytes = ReadFileOrFail(path);
    return std::string(bytes.begin(), bytes.end());
}

// Standard output of a command; exit code in code.
std::string Output(const std::string& command, int& code) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        code = -1;
        return out;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    code = pclose(pipe);
    return out;
}

class SignatureTest : public DesignerTest {
protected:
    KeyPair Keys(const std::string& name, const fs::path& folder) {
        KeyPair pair{signing::GenerateKey(),
                     folder / (name + ".pub"),
                     folder / (name + ".key"),
                     folder / (name + "-open.key"),
                     {}};
        pair.id = signing::KeyIdText(pair.key.id);
        WriteFile(pair.pub, signing::FormatPublicKey(pair.key.Public()));
        auto locked = signing::FormatSecretKey(pair.key, kPassphrase.toStdString(), kQuickLimits);
        auto open = signing::FormatSecretKey(pair.key, std::nullopt);
        EXPECT_TRUE(locked.ok() && open.ok());
        WriteFile(pair.protectedKey, *locked);
        WriteFile(pair.unprotectedKey, *open);
        return pair;
    }

    // A Q870 design file; ids make files of different content.
    fs::path MadeFile(const fs::path& target, std::vector<std::uint32_t> ids = {7}) {
        clsProject project;
        project.SetPlcType(ePT_Q870);
        project.AppFileName =
            WriteFile(root / "files" / "PROGRAM.QDF", MakeEnhancedAppImage()).string();
        project.LetAllowedPlcIds(AllowedIdsToBytes(ids));
        return MakeDesignFile(project, programDir, target);
    }

    static void SignWith(const fs::path& file, const signing::SecretKey& key) {
        auto toSign = ReadFileToSign(file);
        ASSERT_TRUE(toSign.ok()) << toSign.error().message;
        signing::SecretKeySigner signer(key);
        auto text = SignatureTextFor(*toSign, signer);
        ASSERT_TRUE(text.ok());
        WriteFile(fs::path(file.string() + ".minisig"), *text);
    }

    fs::path TrustedFolder() const { return configFolder / "trusted-keys"; }

    void Trust(const KeyPair& keys) {
        fs::create_directories(TrustedFolder());
        fs::copy_file(keys.pub, TrustedFolder() / keys.pub.filename(),
                      fs::copy_options::overwrite_existing);
    }

    // The status bar's signature line; empty when the bar is not shown.
    QString Status() {
        QStatusBar* bar = W().findChild<QStatusBar*>(u"sbrStatus"_s);
        if (!bar || !bar->isVisible())
            return {};
        return Label(u"lblSignature"_s)->text();
    }
    bool WarningShown() { return Control(u"imgSignatureWarning"_s)->isVisible(); }

    // Makes the window's design into target through Make File.
    MakeOutcome MakeDesignAs(const fs::path& target) {
        Browse(u"cmdAppBrowse"_s, root / "files" / "PROGRAM.QDF");
        PickPlcCommand(2);
        return MakeFileAs(target);
    }

    // Opens the file properties window with Ctrl+I and runs action in it.
    void InProperties(const std::function<void(QWidget*)>& action) {
        bool ran = false;
        WhenModalShows([&](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), u"frmFileProperties"_s);
            action(dialog);
            ran = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::keyClick(&W(), Qt::Key_I, Qt::ControlModifier);
        EXPECT_TRUE(ran);
    }

    std::string FileSha256(const fs::path& file) { return Sha256Hex(ReadFileOrFail(file)); }

    void SetUp() override {
        WriteFile(root / "files" / "PROGRAM.QDF", MakeEnhancedAppImage());
        alice = Keys("alice", root / "keys");
        bob = Keys("bob", root / "keys");
    }

    KeyPair alice, bob;
};

struct OpenCase {
    const char* name;
    bool signedByAlice;
    bool trustAlice;
    bool changedAfterSigning;
    bool damagedSignature;
    const char* status; // start of the status line; empty: nothing shown
    bool warning;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class OpenedSignatureTest : public SignatureTest, public ::testing::WithParamInterface<OpenCase> {};

// The outcome is in view at once, names the key and its file, warns with the reason when
// the signature does not hold, and leaves the title and the messages as they were.
TEST_P(OpenedSignatureTest, StatusBarSaysWhoSigned) {
    const OpenCase& c = GetParam();
    const fs::path file = MadeFile(root / "made" / "signed.ZDC");
    if (c.signedByAlice)
        SignWith(file, alice.key);
    if (c.changedAfterSigning)
        MadeFile(file, {8});
    if (c.damagedSignature)
        WriteFile(fs::path(file.string() + ".minisig"), "untrusted comment: x\nnot base64\n");
    Trust(bob);
    if (c.trustAlice)
        Trust(alice);
    Start(u"/f:"_s + Q(file));

    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - signed.ZDC"_s);
    EXPECT_TRUE(TakeMessages().isEmpty());
    const std::string status = Status().toStdString();
    std::string expected = c.status;
    if (expected.find("%id") != std::string::npos)
        expected.replace(expected.find("%id"), 3, alice.id);
    EXPECT_EQ(status.substr(0, expected.size()), expected) << status;
    if (std::string(c.name) == "good") {
        EXPECT_EQ(status, "Signed by key " + alice.id + " (alice.pub)");
    }
    if (c.warning) {
        EXPECT_GT(status.size(), expected.size() + 2) << "the reason is said";
    }
    EXPECT_EQ(WarningShown(), c.warning);
    if (!status.empty()) {
        EXPECT_EQ(Label(u"lblSignature"_s)->accessibleName().toStdString(), status);
    }

    // Another design is not that file.
    Trigger(u"ID_New"_s);
    EXPECT_TRUE(Status().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OpenedSignatureTest,
    ::testing::Values(
        OpenCase{"good", true, true, false, false, "Signed by key %id (alice.pub)", false},
        OpenCase{"unknownKey", true, false, false, false, "Signed by an unknown key %id", false},
        OpenCase{"changedAfterSigning", true, true, true, false, "Warning: bad signature: ", true},
        OpenCase{"damagedSignature", false, true, false, true, "Warning: bad signature: ", true},
        OpenCase{"none", false, true, false, false, "", false}),
    [](const auto& param) { return std::string(param.param.name); });

// The key is set in the properties window; Make File asks for its passphrase and writes the
// signature zdc sign would, which the project's check and the stock minisign accept.
TEST_F(SignatureTest, MakeFileSignsWithTheKeySetInTheWindow) {
    Trust(alice);
    Start(u"/t:Q870"_s);
    InProperties([&](QWidget* dialog) {
        dialog->findChild<QTabWidget*>(u"tabFileProperties"_s)->setCurrentIndex(1);
        auto* key = dialog->findChild<QLineEdit*>(u"txtSigningKey"_s);
        key->setFocus();
        QTest::keyClicks(key, Q(alice.protectedKey));
        QTest::keyClick(key, Qt::Key_Return);
    });
    EXPECT_EQ(DesignerSettings(configFolder).SigningKeyFile(), Q(alice.protectedKey));

    const fs::path target = root / "out" / "press.ZDC";
    fs::create_directories(target.parent_path());
    passphrases.answers.push_back(kPassphrase);
    ASSERT_EQ(MakeDesignAs(target), MakeOutcome::Made) << TakeMessages().join(u'\n').toStdString();
    ASSERT_EQ(passphrases.asked.size(), 1u);
    EXPECT_TRUE(passphrases.asked[0].prompt.contains(Q(alice.protectedKey)));
    for (const QString& text : TakeMessages())
        EXPECT_FALSE(text.contains(u"unsigned"_s)) << text.toStdString();

    const fs::path sig = root / "out" / "press.ZDC.minisig";
    ASSERT_TRUE(fs::exists(sig));
    auto parsed = signing::ParseSignature(Text(sig), sig.string());
    ASSERT_TRUE(parsed.ok());
    const std::vector<signing::PublicKey> keys{alice.key.Public()};
    EXPECT_EQ(signing::CheckSignature(ReadFileOrFail(target), *parsed, keys).outcome,
              signing::SignatureOutcome::Good);
    // Exactly what zdc sign writes for the file.
    auto toSign = ReadFileToSign(target);
    ASSERT_TRUE(toSign.ok());
    EXPECT_EQ(parsed->trustedComment, "file:press.ZDC\tcontentId:" + toSign->contentId);
    EXPECT_EQ(Status().toStdString(), "Signed by key " + alice.id + " (alice.pub)");

    // The passphrase is nowhere in the settings.
    const std::string settings = Text(configFolder / "designer.conf");
    EXPECT_EQ(settings.find(kPassphrase.toStdString()), std::string::npos);

    if (std::string(MINISIGN_BINARY).empty())
        GTEST_SKIP() << "minisign is not installed";
    int code = 0;
    const std::string out = Output(std::string(MINISIGN_BINARY) + " -Vm '" + target.string() +
                                       "' -p '" + alice.pub.string() + "' 2>&1",
                                   code);
    EXPECT_EQ(code, 0) << out;
}

// A key without a passphrase signs without a question.
TEST_F(SignatureTest, UnprotectedKeySignsWithoutAsking) {
    DesignerSettings(configFolder).SetSigningKeyFile(Q(alice.unprotectedKey));
    Start(u"/t:Q870"_s);
    const fs::path target = root / "plain.ZDC";
    ASSERT_EQ(MakeDesignAs(target), MakeOutcome::Made);
    EXPECT_TRUE(passphrases.asked.empty());
    EXPECT_EQ(Status().toStdString(), "Signed by an unknown key " + alice.id);
}

struct UnsignedCase {
    const char* name;
    const char* key; // "protected", "missing", "public" or "" for none set
    std::optional<QString> answer;
    const char* reason; // in the message; empty: no message about signing at all
};

void PrintTo(const UnsignedCase& c, std::ostream* os) {
    *os << c.name;
}

class UnsignedMakeTest : public SignatureTest,
                         public ::testing::WithParamInterface<UnsignedCase> {};

// Whenever the new file ends up unsigned, it is still made, the user is told (unless no
// key was set), and the signature of the earlier file at that name is gone.
TEST_P(UnsignedMakeTest, FileIsMadeAndNoEarlierSignatureStays) {
    const UnsignedCase& c = GetParam();
    const fs::path target = MadeFile(root / "out" / "line.ZDC", {1});
    SignWith(target, alice.key);
    const std::string earlier = Text(target);
    Trust(alice);
    const std::string key = c.key;
    if (key == "protected")
        DesignerSettings(configFolder).SetSigningKeyFile(Q(alice.protectedKey));
    if (key == "missing")
        DesignerSettings(configFolder).SetSigningKeyFile(Q(root / "keys" / "gone.key"));
    if (key == "public")
        DesignerSettings(configFolder).SetSigningKeyFile(Q(alice.pub));
    passphrases.answers.push_back(c.answer);
    Start(u"/t:Q870"_s);

    messages.answers.push_back(IDYES); // replace the earlier file
    ASSERT_EQ(MakeDesignAs(target), MakeOutcome::Made);
    EXPECT_NE(Text(target), earlier);
    EXPECT_TRUE(ReadFileToSign(target).ok()) << "the made file stays whole";
    EXPECT_FALSE(fs::exists(root / "out" / "line.ZDC.minisig"));
    EXPECT_TRUE(Status().isEmpty());

    ExpectSigningOutcome(TakeMessages(), target, c.reason, {kPassphrase});
}

INSTANTIATE_TEST_SUITE_P(
    Endings, UnsignedMakeTest,
    ::testing::Values(
        UnsignedCase{"noKeySet", "", std::nullopt, ""},
        UnsignedCase{"wrongPassphrase", "protected", u"not it"_s, "passphrase"},
        UnsignedCase{"cancelledPassphrase", "protected", std::nullopt, "no passphrase was given"},
        UnsignedCase{"keyFileGone", "missing", std::nullopt, "gone.key"},
        UnsignedCase{"notASecretKey", "public", std::nullopt, "not a minisign secret key"}),
    [](const auto& param) { return std::string(param.param.name); });

// What the file holds, as zdc info says it: the JSON copied is zdc info --json's, the text
// carries the file's SHA-256 and content ID; every control has a name for a screen reader.
TEST_F(SignatureTest, PropertiesShowWhatZdcInfoShows) {
    const fs::path file = MadeFile(root / "made" / "info.ZDC");
    Start(u"/f:"_s + Q(file));
    int code = 0;
    const std::string json =
        Output(std::string(ZDC_BINARY) + " info --json '" + file.string() + "'", code);
    ASSERT_EQ(code, 0);
    const std::string text =
        Output(std::string(ZDC_BINARY) + " info '" + file.string() + "'", code);
    auto toSign = ReadFileToSign(file);
    ASSERT_TRUE(toSign.ok());

    InProperties([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"File Properties - info.ZDC"_s);
        const QString report = dialog->findChild<QPlainTextEdit*>(u"txtReport"_s)->toPlainText();
        EXPECT_TRUE(report.contains(QString::fromStdString(FileSha256(file))));
        EXPECT_TRUE(report.contains(QString::fromStdString(toSign->contentId)));
        // Each line of info's text is there, in its order.
        qsizetype at = 0;
        for (const QString& line : QString::fromStdString(text).split(u'\n')) {
            at = report.indexOf(line, at);
            ASSERT_GE(at, 0) << line.toStdString();
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"btnCopyJson"_s), Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), json);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"btnCopyText"_s), Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text(), report);

        for (QWidget* widget : dialog->findChildren<QWidget*>()) {
            if (widget->focusPolicy() == Qt::NoFocus)
                continue;
            if (qobject_cast<QTabBar*>(widget) || widget->inherits("QScrollBar"))
                continue;
            EXPECT_FALSE(widget->accessibleName().isEmpty())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        }
    });
}

// A design not made yet: said so, with the inputs a make would take; no JSON to copy.
TEST_F(SignatureTest, PropertiesOfADesignNotMadeListWhatAMakeTakes) {
    Start(u"/t:Q870"_s);
    Browse(u"cmdAppBrowse"_s, root / "files" / "PROGRAM.QDF");
    InProperties([&](QWidget* dialog) {
        const QString report = dialog->findChild<QPlainTextEdit*>(u"txtReport"_s)->toPlainText();
        EXPECT_TRUE(report.contains(u"not been made"_s)) << report.toStdString();
        EXPECT_TRUE(report.contains(u"Application file: "_s + Q(root / "files" / "PROGRAM.QDF")))
            << report.toStdString();
        EXPECT_TRUE(report.contains(u"MISC_Q870"_s)) << report.toStdString();
        EXPECT_FALSE(dialog->findChild<QPushButton*>(u"btnCopyJson"_s)->isEnabled());
    });
}

// Adding copies a checked key into the folder and the status follows at once; a file that
// is no public key, or another key under a held name, is refused by name; removing asks.
TEST_F(SignatureTest, TrustedKeysAreAddedAndRemovedFromTheWindow) {
    const fs::path file = MadeFile(root / "made" / "signed.ZDC");
    SignWith(file, alice.key);
    const fs::path notAKey = WriteFile(root / "keys" / "notes.pub", "just some notes\n");
    fs::create_directories(root / "other");
    const KeyPair impostor = Keys("alice", root / "other");
    // A damaged file among the trusted keys is listed as unused and stops no other key.
    WriteFile(TrustedFolder() / "broken.pub", "untrusted comment: x\nnot a key\n");
    Start(u"/f:"_s + Q(file));
    ASSERT_EQ(Status().toStdString(), "Signed by an unknown key " + alice.id);

    InProperties([&](QWidget* dialog) {
        dialog->findChild<QTabWidget*>(u"tabFileProperties"_s)->setCurrentIndex(1);
        auto* list = dialog->findChild<QListWidget*>(u"lstTrustedKeys"_s);
        auto* add = dialog->findChild<QPushButton*>(u"btnAddKey"_s);
        auto* outcome = dialog->findChild<QLabel*>(u"lblSignatureOutcome"_s);
        EXPECT_EQ(outcome->text(), Status());

        files.openAnswers.push_back(Q(notAKey));
        QTest::mouseClick(add, Qt::LeftButton);
        QStringList shown = TakeMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(Q(notAKey))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(u"not a minisign public key"_s)) << shown[0].toStdString();
        ASSERT_EQ(list->count(), 1);
        EXPECT_TRUE(list->item(0)->text().startsWith(u"broken.pub  (not used: "_s))
            << list->item(0)->text().toStdString();
        EXPECT_FALSE(fs::exists(TrustedFolder() / "notes.pub"));

        files.openAnswers.push_back(Q(alice.pub));
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_TRUE(TakeMessages().isEmpty());
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentRow(), 0) << "the added key is selected";
        EXPECT_EQ(list->item(0)->text(),
                  u"alice.pub  (key "_s + QString::fromStdString(alice.id) + u')');
        EXPECT_EQ(Status().toStdString(), "Signed by key " + alice.id + " (alice.pub)");
        EXPECT_EQ(outcome->text(), Status());

        // The same key again changes nothing.
        files.openAnswers.push_back(Q(alice.pub));
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_TRUE(TakeMessages().isEmpty());
        EXPECT_EQ(list->count(), 2);

        files.openAnswers.push_back(Q(impostor.pub));
        QTest::mouseClick(add, Qt::LeftButton);
        shown = TakeMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(u"another key named alice.pub"_s)) << shown[0].toStdString();
        EXPECT_EQ(Text(TrustedFolder() / "alice.pub"), Text(alice.pub));

        list->setCurrentRow(0);
        auto* remove = dialog->findChild<QPushButton*>(u"btnRemoveKey"_s);
        messages.answers.push_back(IDNO);
        QTest::mouseClick(remove, Qt::LeftButton);
        EXPECT_TRUE(fs::exists(TrustedFolder() / "alice.pub"));
        messages.answers.push_back(IDYES);
        QTest::mouseClick(remove, Qt::LeftButton);
        shown = TakeMessages();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[0].startsWith(u"Remove the trusted key alice.pub?"_s));
        EXPECT_FALSE(fs::exists(TrustedFolder() / "alice.pub"));
        ASSERT_EQ(list->count(), 1);
        EXPECT_TRUE(list->item(0)->text().startsWith(u"broken.pub"_s));
        EXPECT_EQ(Status().toStdString(), "Signed by an unknown key " + alice.id);
    });
}

// The tool sits between Help and Exit and opens with Ctrl+I.
TEST_F(SignatureTest, PropertiesToolSitsBesideHelp) {
    Start();
    QAction* tool = Tool(u"ID_FileProperties"_s);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->shortcut(), QKeySequence(u"Ctrl+I"_s));
    auto* bar = W().findChild<QToolBar*>(u"abrMenues"_s);
    const QList<QAction*> actions = bar->actions();
    const qsizetype at = actions.indexOf(tool);
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, actions.size());
    ASSERT_GT(at, 0);
    EXPECT_EQ(bar->widgetForAction(actions[at - 1]), Control(u"cmdHelpTool"_s));
    EXPECT_EQ(actions[at + 1], Tool(u"ID_Exit"_s));
}

} // namespace
} // namespace kvr::test
