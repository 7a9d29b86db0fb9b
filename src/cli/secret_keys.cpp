/*
 * Reads a secret key file and unlocks it, asking for a passphrase only when the file says it is
 * protected. AnnounceKeyDerivation prints the notice that callers can pass in as beforeDeriving,
 * through LongStepNotices.
 */
#include "secret_keys.h"

#include "report/key_files.h"

#include <algorithm>

namespace kvr::cli {

namespace fs = std::filesystem;

Result<signing::SecretKey> LoadSecretKey(const fs::path& path, const PassphraseSource& passphrase,
                                         const std::function<void()>& beforeDeriving) {
    auto file = ReadSecretKeyFile(path);
    if (!file)
        return file.error();
    // An unprotected key is unlocked with an empty passphrase and no prompt, and beforeDeriving is
    // not called.
    if (!file->protectedByPassphrase)
        return signing::UnlockSecretKey(*file, {});
    auto secret = ObtainPassphrase(passphrase, "Passphrase for " + path.string(), false);
    if (!secret)
        return secret.error();
    if (beforeDeriving)
        beforeDeriving();
    auto key = signing::UnlockSecretKey(*file, *secret);
    // The passphrase is overwritten with zeros after the unlock attempt, whether it succeeded or
    // not.
    std::fill(secret->begin(), secret->end(), '\0');
    return key;
}

void AnnounceKeyDerivation(std::ostream& err, const Verbosity& verbosity,
                           std::string_view command) {
    if (std::ostream* notices = LongStepNotices(err, verbosity))
        *notices << "zdc " << command
                 << ": deriving a key from the passphrase (this takes a few seconds and 1 GiB "
                    "of memory)...\n"
                 << std::flush;
}

} // namespace kvr::cli
