#pragma once
// Reading the key and signature files of zdc and the designer. Messages name the file;
// secrets never appear in them.

#include "base/result.h"
#include "signing/minisign_keys.h"

#include <filesystem>
#include <string>

namespace kvr {

// A small text file (keys, signatures) whole. NotFound when missing, BadInput when it is
// not a regular file or too large to be one of these.
Result<std::string> ReadSmallTextFile(const std::filesystem::path& path);

Result<signing::PublicKey> LoadPublicKey(const std::filesystem::path& path);

// The secret key file as read, still locked when it is protected by a passphrase.
Result<signing::SecretKeyFile> ReadSecretKeyFile(const std::filesystem::path& path);

} // namespace kvr
