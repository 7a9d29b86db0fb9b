/*
 * Makes a new signing key pair, or exports the public key of a key kept on a token. RunKeygen
 * checks the options and refuses existing key files unless --force is given, reads the passphrase,
 * generates the key and formats the secret key, then stages both files before placing either.
 * ExportTokenPublicKey opens the token's key and stages and places only the public key file. The
 * passphrase and the formatted secret text are wiped with sodium_memzero once they have been used.
 */
#include "commands.h"

#include "base/output_target.h"
#include "base/visible_text.h"
#include "dlfile/staged_file.h"
#include "passphrase.h"
#include "secret_keys.h"
#include "signing/minisign_keys.h"
#include "signing_keys.h"

#include <sodium.h>
#include <sys/stat.h>
#include <vector>

namespace kvr::cli {

namespace fs = std::filesystem;

namespace {

// The public key file written whole beside its final name, with the mode the umask gives a
// new file; it goes in place with Place.
Result<StagedFile> StagePublicKey(const fs::path& path, const signing::PublicKey& key) {
    const std::string text = signing::FormatPublicKey(key);
    // The umask can only be read by setting it, so it is set to 0 here and restored on the next
    // line; a umask of 022 gives the file mode 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return StagedFile::Write(
        path, ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        0666 & ~mask);
}

// The minisign public key of a key that a token keeps: its key id follows from the public
// key (KeyIdOfPublicKey), so every machine exporting it writes the same file.
int ExportTokenPublicKey(const KeygenArgs& args, std::ostream& out, std::ostream& err) {
    if (!args.secretKey.empty() || args.noPassphrase || args.passphrase.Given())
        return FailUsage(err, "keygen",
                         "--export-public writes only the public key (-p); the secret key stays "
                         "on the token, so -s and the passphrase options do not go with it");
    SigningKeyOptions options;
    options.key = *args.exportPublic;
    options.pin = args.pin;
    options.pkcs11Module = args.pkcs11Module;
    if (!options.OnToken())
        return FailUsage(err, "keygen",
                         "--export-public takes a key on a token as a pkcs11: URI, e.g. "
                         "pkcs11:token=plant;object=release");
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link there counts as an existing file even
    // when it points nowhere.
    if (::lstat(args.publicKey.c_str(), &st) == 0 && !args.force)
        return Fail(err, "keygen",
                    QuotedValue(args.publicKey.string()) +
                        " already exists; give --force to replace it");
    if (auto checked = CheckOutputFile(args.publicKey, SigningKeyInputs(options)); !checked)
        return Fail(err, "keygen", checked.error().message);
    SayStep(err, args.verbosity, "keygen", "opening " + SigningKeySourceText(options));
    // The token is opened only after both checks pass, so a refused output path never asks for a
    // login.
    auto key = OpenSigningKey(options);
    if (!key)
        return Fail(err, "keygen", key.error().message);
    auto pub = StagePublicKey(args.publicKey, key->signer->Public());
    if (!pub)
        return Fail(err, "keygen", pub.error().message);
    if (auto placed = pub->Place(); !placed)
        return Fail(err, "keygen", placed.error().message);
    out << "exported public key " << signing::KeyIdText(key->signer->Id()) << " of "
        << key->description << ": " << VisibleText(args.publicKey.string()) << '\n';
    return kExitOk;
}

} // namespace

int RunKeygen(const KeygenArgs& args, std::ostream& out, std::ostream& err) {
    // An export takes its own path; every check below applies only to making a new pair.
    if (args.exportPublic)
        return ExportTokenPublicKey(args, out, err);
    if (args.secretKey.empty())
        return FailUsage(err, "keygen",
                         "give -s SECRET.key for the new pair's secret key (or --export-public "
                         "URI for a key on a token)");
    // Making a pair opens no token, so the token options are refused here rather than silently
    // ignored.
    if (args.pin.Given() || args.pkcs11Module)
        return FailUsage(err, "keygen",
                         "--pin-file, --pin-env and --pkcs11-module go with --export-public");
    if (SameEntry(args.publicKey, args.secretKey))
        return Fail(err, "keygen", "the public and the secret key need two different files");
    if (args.noPassphrase && (args.passphrase.file || args.passphrase.envVar))
        return FailUsage(err, "keygen",
                         "--no-passphrase cannot go with --passphrase-file or --passphrase-env");
    const auto step = [&](const std::string& text) {
        SayStep(err, args.verbosity, "keygen", text);
    };
    std::vector<CommandInput> inputs;
    // The passphrase file is the only input listed, so each key file's output check is made
    // against it; with --passphrase-env or a prompt the list is empty.
    if (args.passphrase.file)
        inputs.push_back({*args.passphrase.file, "the passphrase file"});
    for (const fs::path& p : {args.secretKey, args.publicKey}) {
        struct stat st {};
        const bool there = ::lstat(p.c_str(), &st) == 0;
        // Both paths are checked before the passphrase is asked for, so an existing file stops the
        // run with nothing read or written.
        if (there && !args.force)
            return Fail(err, "keygen",
                        QuotedValue(p.string()) + " already exists; give --force to replace it");
        // A key file that is a link is replaced as a link: whatever it points to stays.
        if (there && S_ISLNK(st.st_mode))
            continue;
        if (auto checked = CheckOutputFile(p, inputs); !checked)
            return Fail(err, "keygen", checked.error().message);
    }

    std::optional<std::string> passphrase;
    if (!args.noPassphrase) {
        step("reading the passphrase " + PassphraseSourceText(args.passphrase));
        // The passphrase is read before the key is generated, so a failed read leaves no files
        // behind.
        auto asked = ObtainPassphrase(args.passphrase, "Passphrase for the new secret key", true);
        if (!asked)
            return Fail(err, "keygen", asked.error().message);
        passphrase = std::move(*asked);
    }
    step("making a new key pair");
    const signing::SecretKey key = signing::GenerateKey();
    // Only an encrypted secret key runs a key derivation; with --no-passphrase the key is
    // formatted as is and nothing is announced.
    if (passphrase)
        AnnounceKeyDerivation(err, args.verbosity, "keygen");
    auto secretText = signing::FormatSecretKey(
        key, passphrase ? std::optional<std::string_view>(*passphrase) : std::nullopt);
    // The passphrase is wiped before the result is checked, so it is cleared even when formatting
    // fails.
    if (passphrase)
        sodium_memzero(passphrase->data(), passphrase->size());
    if (!secretText)
        return Fail(err, "keygen", secretText.error().message);

    step("writing " + args.secretKey.string() + " and " + args.publicKey.string());
    // Both files are written whole before either is put in place, and the second failing
    // to go in place brings the first one's old file back: the pair changes together.
    auto secret = StagedFile::Write(
        args.secretKey,
        ByteView(reinterpret_cast<const std::uint8_t*>(secretText->data()), secretText->size()),
        0600);
    // The secret text is wiped right after staging, whether or not the write worked.
    sodium_memzero(secretText->data(), secretText->size());
    if (!secret)
        return Fail(err, "keygen", secret.error().message);
    auto pub = StagePublicKey(args.publicKey, key.Public());
    if (!pub)
        return Fail(err, "keygen", pub.error().message);
    if (auto placed = secret->Place(); !placed)
        return Fail(err, "keygen", placed.error().message);
    if (auto placed = pub->Place(); !placed) {
        // The result of Undo is not checked; the error shown is the public key's.
        secret->Undo();
        return Fail(err, "keygen", placed.error().message);
    }
    // The key id printed here is the one that ends up in both files.
    out << "made key pair " << signing::KeyIdText(key.id) << ": "
        << VisibleText(args.publicKey.string()) << " (public), "
        << VisibleText(args.secretKey.string())
        << (passphrase ? " (secret, protected by the passphrase)" : " (secret, unprotected)")
        << '\n';
    return kExitOk;
}

} // namespace kvr::cli
