#pragma once
// The key zdc sign and batch makes sign with: a minisign secret key file, or a key on a
// PKCS#11 token named by a pkcs11: URI. Messages name the file or the token; passphrases
// and PINs never appear in them.

#include "base/output_target.h"
#include "base/result.h"
#include "passphrase.h"
#include "signing/signer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kvr::cli {

struct SigningKeyOptions {
    std::string key; // a secret key file, or pkcs11:...; empty: no key
    PassphraseSource passphrase;
    PassphraseSource pin = PassphraseSource::ForPin();
    std::optional<std::filesystem::path> pkcs11Module;

    bool OnToken() const;
};

struct OpenedSigner {
    std::unique_ptr<signing::Signer> signer;
    std::string description; // "the key file F" or "key \"L\" on token \"T\""
};

// Options that do not go with the kind of key named: a passphrase for a token key, a PIN or
// a module for a key file. nullopt when they fit.
std::optional<std::string> SigningKeyUsageProblem(const SigningKeyOptions& options);

// Reads and unlocks the key file (beforeDeriving as LoadSecretKey), or opens the token and
// logs in once; the PIN is asked on the terminal unless an option or the URI gives it.
Result<OpenedSigner> OpenSigningKey(const SigningKeyOptions& options,
                                    const std::function<void()>& beforeDeriving = {});

// The files the key is read from (the key file and the .pub beside it, the passphrase or PIN
// file, the URI's pin-source): a command's output must be none of them.
std::vector<CommandInput> SigningKeyInputs(const SigningKeyOptions& options);

// Where the key's secret comes from, for a verbose step.
std::string SigningKeySourceText(const SigningKeyOptions& options);

} // namespace kvr::cli
