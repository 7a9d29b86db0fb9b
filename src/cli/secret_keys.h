#pragma once
// Secret keys for zdc sign and batch makes, unlocked with a passphrase from the terminal, a
// file or a variable. Messages name the file; secrets never appear in them.

#include "base/bytes.h"
#include "base/result.h"
#include "passphrase.h"
#include "signing/minisign_keys.h"
#include "verbosity.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kvr::cli {

// Reads the secret key, asking for its passphrase only when it is protected; then, before
// the key is derived from the passphrase, calls beforeDeriving.
Result<signing::SecretKey> LoadSecretKey(const std::filesystem::path& path,
                                         const PassphraseSource& passphrase,
                                         const std::function<void()>& beforeDeriving = {});

// Deriving a key from a passphrase takes seconds and 1 GiB of memory: said beforehand on err,
// when the verbosity announces long steps (LongStepNotices).
void AnnounceKeyDerivation(std::ostream& err, const Verbosity& verbosity, std::string_view command);

} // namespace kvr::cli
