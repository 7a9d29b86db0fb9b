/*
 * Signs a file the designer has just made, using the signing key named in the designer's settings
 * in the config folder. With no key set, it only removes an old signature beside the file.
 * Otherwise the signature path is first checked against the file and key inputs, the passphrase is
 * asked through the injected service or the program's dialog, and a token URI or a key file
 * produces the signature text, which is written beside the file. Every failure is reported as an
 * unsigned file, and the earlier signature is removed where it no longer matches.
 */
#include "app/main_window.h"

#include "app/signing_in_background.h"
#include "app/token_signature.h"
#include "base/output_target.h"
#include "dlfile/file_io.h"
#include "file_properties/designer_settings.h"
#include "report/key_files.h"
#include "report/signature_check.h"
#include "signing/minisign_keys.h"
#include "token/token_uri.h"
#include "ui/dialog_services.h"
#include "ui/qt_passphrase_service.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

using namespace Qt::StringLiterals;

namespace kvr {

namespace fs = std::filesystem;

namespace {

// The .minisig text of file, signed with the key file at keyPath; its passphrase asked in
// the window, the key derived on the worker.
Result<std::string> SignatureTextWithKeyFile(QWidget* owner, PassphraseService& ask,
                                             const QString& designName, const fs::path& file,
                                             const QString& keyPath) {
    // A key file that cannot be read is reported with its own error.
    auto keyFile = ReadSecretKeyFile(keyPath.toStdString());
    if (!keyFile)
        return keyFile.error();
    std::string passphrase;
    // An unprotected key is unlocked with an empty passphrase, and nothing is asked.
    if (keyFile->protectedByPassphrase) {
        std::optional<QString> typed = ask.AskPassphrase(
            owner, u"Sign "_s + designName, u"Passphrase of the secret key "_s + keyPath + u':');
        // A closed dialog becomes a Cancelled error, which the caller reports as an unsigned file.
        if (!typed)
            return MakeError(ErrorCode::Cancelled, "no passphrase was given");
        passphrase = typed->toStdString();
        // The typed text is overwritten with zeros once copied.
        typed->fill(u'\0');
    }
    // The lambda holds keyFile and passphrase by reference; a wrong passphrase returns
    // UnlockSecretKey's error as the result.
    Result<std::string> text = SignInBackground(
        owner, designName, file, [&]() -> Result<std::unique_ptr<signing::Signer>> {
            auto key = signing::UnlockSecretKey(*keyFile, passphrase);
            if (!key)
                return key.error();
            return std::unique_ptr<signing::Signer>(
                std::make_unique<signing::SecretKeySigner>(*key));
        });
    // Overwritten whether or not the signing succeeded.
    std::fill(passphrase.begin(), passphrase.end(), '\0');
    return text;
}

// What signing reads: the signature may be none of them.
std::vector<CommandInput> SigningInputs(const fs::path& file, const std::string& key) {
    // The made file always comes first; a token URI that does not parse, or has no pin source,
    // adds nothing more.
    std::vector<CommandInput> inputs{{file, "the made file"}};
    if (!token::IsTokenUri(key))
        inputs.push_back({key, "the secret key"});
    else if (auto uri = token::TokenUri::Parse(key))
        if (auto pinFile = uri->PinSourceFile())
            inputs.push_back({*pinFile, "the PIN file (pin-source)"});
    return inputs;
}

} // namespace

void frmMain::SignMadeFile(const QString& target) {
    const fs::path file = target.toStdString();
    // The signature path is derived from the made file; the key path is read from the designer's
    // settings in the config folder.
    const fs::path signature = DefaultSignatureFile(file);
    const QString keyPath = DesignerSettings(services_.configFolder).SigningKeyFile();

    // Whatever lay beside the earlier file vouches for it, not for this one.
    const auto dropEarlierSignature = [&]() -> QString {
        // Returns empty when the file was removed or was not there, because remove then reports
        // false with no error; otherwise a text that starts with "\r\n", so it can be appended.
        std::error_code ec;
        // Only a file (or a link) is taken away: a folder of that name is no signature.
        if (fs::is_directory(fs::symlink_status(signature, ec)))
            ec = std::make_error_code(std::errc::is_a_directory);
        else if (fs::remove(signature, ec) || !ec)
            return {};
        return u"\r\nThe signature file "_s + QString::fromStdString(signature.string()) +
               u" of an earlier file could not be removed: "_s +
               QString::fromStdString(ec.message()) + u". It does not match this file."_s;
    };
    const auto unsignedText = [&](const QString& why) {
        return u"The download file "_s + target + u" was made, but it is unsigned: "_s + why + u'.';
    };
    const auto sayUnsigned = [&](const QString& why) {
        MsgBoxCentered(unsignedText(why) + dropEarlierSignature(), MB_OK | MB_ICONEXCLAMATION);
    };
    // With no key only the old signature goes; mid(2) cuts the leading "\r\n" from the failure
    // text.
    if (keyPath.isEmpty()) {
        if (const QString failed = dropEarlierSignature(); !failed.isEmpty())
            MsgBoxCentered(failed.mid(2), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const std::string key = keyPath.toStdString();
    // A signature path that is a key or PIN file (or no file at all) is left as it is.
    if (auto checked = CheckOutputFile(signature, SigningInputs(file, key)); !checked) {
        MsgBoxCentered(unsignedText(QString::fromStdString(checked.error().message)),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The program's dialog lives only for this call and is used only when no passphrase service
    // was injected.
    QtPassphraseService programDialog;
    PassphraseService& ask = services_.passphrases ? *services_.passphrases : programDialog;
    const Result<std::string> text =
        token::IsTokenUri(key)
            ? SignatureTextOnToken(this, ask, designFileName_, file, key)
            : SignatureTextWithKeyFile(this, ask, designFileName_, file, keyPath);
    if (!text) {
        // The failure message also carries the outcome of removing the earlier signature.
        sayUnsigned(QString::fromStdString(text.error().message));
        return;
    }
    // The signature text is written unchanged to the signature path.
    auto written = WriteFileBytes(
        signature, ByteView(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
    if (!written)
        sayUnsigned(QString::fromStdString(written.error().message));
}

} // namespace kvr
