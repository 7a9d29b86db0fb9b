#pragma once
// An Ed25519 key that stays on a PKCS#11 token (a smart card, a hardware security module,
// a software token), signing through the token's EdDSA mechanism. The token is logged in
// once when the key is opened; every signature after that needs no PIN.

#include "base/result.h"
#include "signing/signer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kvr::token {

struct TokenKeyRequest {
    std::string uri; // pkcs11:...
    // The module to load; when unset, the URI's module-path, else every module of the
    // system's p11-kit configuration.
    std::optional<std::filesystem::path> module;
    // Asked for the PIN when the token needs one and the URI gives none; tokenLabel names
    // the token for the prompt.
    std::function<Result<std::string>(const std::string& tokenLabel)> askPin;
    // The caller gives the PIN its own way (a file, a variable): a URI giving it as well is
    // refused rather than one of the two silently winning.
    bool callerGivesPin = false;
};

class TokenKey final : public signing::Signer {
public:
    // Loads the module, finds the one token and the one private key the URI names, logs
    // in and reads the public key. Every refusal names the token and the reason: a module
    // that does not load, no or several matching tokens or keys, a wrong or locked PIN, a key
    // that is not Ed25519, a token without EdDSA. The PIN never appears in a message.
    static Result<std::unique_ptr<TokenKey>> Open(const TokenKeyRequest& request);
    ~TokenKey() override;
    TokenKey(const TokenKey&) = delete;
    TokenKey& operator=(const TokenKey&) = delete;

    signing::KeyId Id() const override;
    signing::PublicKey Public() const override;
    // Safe from several threads at once: the token's session signs one message at a time.
    Result<signing::Ed25519Signature> SignEd25519(ByteView message) override;

    // "key \"<label>\" on token \"<label>\"", for messages.
    std::string Describe() const;

private:
    struct State;
    explicit TokenKey(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace kvr::token
