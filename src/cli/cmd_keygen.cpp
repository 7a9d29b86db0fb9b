#include "commands.h"

#include "dlfile/file_io.h"
#include "key_files.h"
#include "passphrase.h"
#include "signing/minisign_keys.h"

#include <sodium.h>

namespace kvr::cli {

namespace fs = std::filesystem;

int RunKeygen(const KeygenArgs& args, std::ostream& out, std::ostream& err) {
    if (args.publicKey == args.secretKey)
        return Fail(err, "keygen", "the public and the secret key need two different files");
    if (args.noPassphrase && (args.passphrase.file || args.passphrase.envVar))
        return Fail(err, "keygen",
                    "--no-passphrase cannot go with --passphrase-file or --passphrase-env");
    std::error_code ec;
    if (!args.force)
        for (const fs::path& p : {args.secretKey, args.publicKey})
            if (fs::exists(p, ec) || fs::is_symlink(p, ec))
                return Fail(err, "keygen",
                            p.string() + " already exists; give --force to replace it");
    for (const fs::path& p : {args.secretKey, args.publicKey})
        if (fs::is_directory(p, ec))
            return Fail(err, "keygen", p.string() + " is a folder");

    std::optional<std::string> passphrase;
    if (!args.noPassphrase) {
        auto asked = ObtainPassphrase(args.passphrase, "Passphrase for the new secret key", true);
        if (!asked)
            return Fail(err, "keygen", asked.error().message);
        passphrase = std::move(*asked);
    }
    const signing::SecretKey key = signing::GenerateKey();
    auto secretText = signing::FormatSecretKey(
        key, passphrase ? std::optional<std::string_view>(*passphrase) : std::nullopt);
    if (passphrase)
        sodium_memzero(passphrase->data(), passphrase->size());
    if (!secretText)
        return Fail(err, "keygen", secretText.error().message);

    const bool hadSecret = fs::exists(args.secretKey, ec);
    auto wroteSecret = WriteSecretFile(args.secretKey, *secretText);
    sodium_memzero(secretText->data(), secretText->size());
    if (!wroteSecret)
        return Fail(err, "keygen", wroteSecret.error().message);
    const std::string publicText = signing::FormatPublicKey(key.Public());
    auto wrotePublic = WriteFileBytes(
        args.publicKey,
        ByteView(reinterpret_cast<const std::uint8_t*>(publicText.data()), publicText.size()));
    if (!wrotePublic) {
        // A secret key without its public half would be a key pair nobody can check.
        if (!hadSecret)
            fs::remove(args.secretKey, ec);
        return Fail(err, "keygen", wrotePublic.error().message);
    }
    out << "made key pair " << signing::KeyIdText(key.id) << ": " << args.publicKey.string()
        << " (public), " << args.secretKey.string()
        << (passphrase ? " (secret, protected by the passphrase)" : " (secret, unprotected)")
        << '\n';
    return kExitOk;
}

} // namespace kvr::cli
