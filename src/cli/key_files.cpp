/*
 * Reads key and signature files under a size cap and turns them into public or secret keys. A
 * passphrase-protected secret key is unlocked with a passphrase from PassphraseSource. The secret
 * key file's text and the passphrase are zeroed right after use, and AnnounceKeyDerivation prints
 * the notice meant for the beforeDeriving callback.
 */
#include "key_files.h"

#include "dlfile/file_io.h"

namespace kvr::cli {

namespace fs = std::filesystem;

namespace {

// Key and signature files are a few hundred bytes; a trusted comment at most 8 KiB.
constexpr std::uintmax_t kMaxSmallFile = 64 * 1024;

} // namespace

// Checks run in order: existence, regular file, then size at most 64 KiB; an error from file_size
// also counts as too large. For example, a 70,000-byte file is refused before it is read.
Result<std::string> ReadSmallTextFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return MakeError(ErrorCode::NotFound, path.string() + ": file not found");
    if (!fs::is_regular_file(path, ec))
        return MakeError(ErrorCode::BadInput, path.string() + ": not a file");
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxSmallFile)
        return MakeError(ErrorCode::BadInput,
                         path.string() + ": too large for a key or signature file");
    auto bytes = ReadWholeFile(path);
    // The read error keeps its code and gets the path as a prefix.
    if (!bytes)
        return MakeError(bytes.error().code, path.string() + ": " + bytes.error().message);
    return std::string(bytes->begin(), bytes->end());
}

Result<signing::PublicKey> LoadPublicKey(const fs::path& path) {
    auto text = ReadSmallTextFile(path);
    if (!text)
        return text.error();
    return signing::ParsePublicKey(*text, path.string());
}

Result<signing::SecretKey> LoadSecretKey(const fs::path& path, const PassphraseSource& passphrase,
                                         const std::function<void()>& beforeDeriving) {
    auto text = ReadSmallTextFile(path);
    if (!text)
        return text.error();
    auto file = signing::ParseSecretKeyFile(*text, path.string());
    // The raw key text is zeroed whether parsing succeeded or not, and before the parse result is
    // checked.
    std::fill(text->begin(), text->end(), '\0');
    if (!file)
        return file.error();
    // An unprotected key is unlocked with an empty passphrase, so there is no prompt and no
    // notice.
    if (!file->protectedByPassphrase)
        return signing::UnlockSecretKey(*file, {});
    auto secret = ObtainPassphrase(passphrase, "Passphrase for " + path.string(), false);
    if (!secret)
        return secret.error();
    // The callback runs only after the passphrase is in hand, so the derivation notice never
    // appears while the user is being prompted.
    if (beforeDeriving)
        beforeDeriving();
    auto key = signing::UnlockSecretKey(*file, *secret);
    // The passphrase is zeroed whether the unlock succeeded or not.
    std::fill(secret->begin(), secret->end(), '\0');
    return key;
}

void AnnounceKeyDerivation(std::ostream& err, const Verbosity& verbosity,
                           std::string_view command) {
    // The notice is printed only when LongStepNotices returns a stream, and it is flushed so it
    // appears before the derivation starts.
    if (std::ostream* notices = LongStepNotices(err, verbosity))
        *notices << "zdc " << command
                 << ": deriving a key from the passphrase (this takes a few seconds and 1 GiB "
                    "of memory)...\n"
                 << std::flush;
}

} // namespace kvr::cli
