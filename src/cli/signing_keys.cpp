/*
 * Checks that the signing options fit the kind of key named. It then opens either a minisign key
 * file through LoadSecretKey or a key on a PKCS#11 token through TokenKey::Open, and describes the
 * key for messages. A key counts as on a token exactly when its text is a token URI, and every
 * function here branches on that test. SigningKeyInputs lists the files these options read, so a
 * command can keep its output apart from them.
 */
#include "signing_keys.h"

#include "base/visible_text.h"
#include "secret_keys.h"
#include "token/token_key.h"
#include "token/token_uri.h"

namespace kvr::cli {

bool SigningKeyOptions::OnToken() const {
    return token::IsTokenUri(key);
}

std::optional<std::string> SigningKeyUsageProblem(const SigningKeyOptions& options) {
    if (options.OnToken() && options.passphrase.Given())
        return "a key on a token has a PIN, not a passphrase: give --pin-file or --pin-env";
    if (!options.OnToken() && (options.pin.Given() || options.pkcs11Module))
        return "--pin-file, --pin-env and --pkcs11-module go with a key on a token "
               "(pkcs11:...), not with a key file";
    return std::nullopt;
}

Result<OpenedSigner> OpenSigningKey(const SigningKeyOptions& options,
                                    const std::function<void()>& beforeDeriving) {
    // This check comes first, so a mismatched option is refused before any file is read or any PIN
    // is asked for.
    if (auto problem = SigningKeyUsageProblem(options))
        return MakeError(ErrorCode::InvalidArgument, *problem);
    OpenedSigner opened;
    if (!options.OnToken()) {
        auto key = LoadSecretKey(options.key, options.passphrase, beforeDeriving);
        if (!key)
            return key.error();
        opened.signer = std::make_unique<signing::SecretKeySigner>(*key);
        opened.description = "the key file " + VisibleText(options.key);
        return opened;
    }
    token::TokenKeyRequest request;
    request.uri = options.key;
    request.module = options.pkcs11Module;
    request.callerGivesPin = options.pin.Given();
    // The PIN is read by ObtainPassphrase with the pin source and its PIN wording, without a
    // second entry; the token label in the prompt goes through VisibleText.
    request.askPin = [&](const std::string& tokenLabel) {
        return ObtainPassphrase(options.pin, "PIN of token \"" + VisibleText(tokenLabel) + "\"",
                                false);
    };
    auto key = token::TokenKey::Open(request);
    if (!key)
        return key.error();
    // The description is taken before the unique_ptr is moved into signer, because *key is null
    // afterwards.
    opened.description = VisibleText((*key)->Describe());
    opened.signer = std::move(*key);
    return opened;
}

std::vector<CommandInput> SigningKeyInputs(const SigningKeyOptions& options) {
    std::vector<CommandInput> inputs;
    // An empty key adds no key files, but passphrase and PIN files named in the options are still
    // listed.
    if (!options.OnToken() && !options.key.empty()) {
        const std::filesystem::path secretKey = options.key;
        inputs.push_back({secretKey, "the secret key"});
        // The public half, where keygen's naming puts it beside the secret key.
        if (secretKey.extension() == ".key")
            inputs.push_back(
                {std::filesystem::path(secretKey).replace_extension(".pub"), "the public key"});
    }
    if (options.passphrase.file)
        inputs.push_back({*options.passphrase.file, "the passphrase file"});
    if (options.pin.file)
        inputs.push_back({*options.pin.file, "the PIN file"});
    // A URI that does not parse, or has no pin-source, adds nothing here.
    if (options.OnToken())
        if (auto uri = token::TokenUri::Parse(options.key))
            if (auto path = uri->PinSourceFile())
                inputs.push_back({*path, "the PIN file (pin-source)"});
    return inputs;
}

std::string SigningKeySourceText(const SigningKeyOptions& options) {
    if (!options.OnToken())
        return "the secret key " + options.key + " (a passphrase, when it has one, " +
               PassphraseSourceText(options.passphrase) + ")";
    return "the key on the token (its PIN, when the URI gives none, " +
           PassphraseSourceText(options.pin) + ")";
}

} // namespace kvr::cli
