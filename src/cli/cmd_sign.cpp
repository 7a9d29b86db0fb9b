/*
 * Runs the sign command, which writes a signature text for a download file. It first settles the
 * signature path, by default FILE.minisig, and checks it against the file and against every input
 * the signing key draws on. It then confirms that the file opens as a download file, opens the
 * key, builds the signature text with an optional timestamp and writes it. Any failure returns
 * through Fail before the write.
 */
#include "commands.h"

#include "base/output_target.h"
#include "base/visible_text.h"
#include "dlfile/file_io.h"
#include "report/file_to_sign.h"
#include "secret_keys.h"
#include "signing_keys.h"

#include <ctime>

namespace kvr::cli {

namespace fs = std::filesystem;

int RunSign(const SignArgs& args, std::ostream& out, std::ostream& err) {
    // The default appends to the whole name, so a.zdc gives a.zdc.minisig.
    const fs::path sigFile = args.signature.value_or(fs::path(args.file.string() + ".minisig"));
    std::vector<CommandInput> inputs{{args.file, "the file to sign"}};
    // The key's own inputs join the list so the output check covers them as well as the file being
    // signed.
    for (CommandInput& input : SigningKeyInputs(args.key))
        inputs.push_back(std::move(input));
    if (auto checked = CheckOutputFile(sigFile, inputs); !checked)
        return Fail(err, "sign", checked.error().message);
    const auto step = [&](const std::string& text) { SayStep(err, args.verbosity, "sign", text); };
    step("checking that " + args.file.string() + " opens as a download file");
    auto file = ReadFileToSign(args.file);
    if (!file)
        return Fail(err, "sign", file.error().message);

    step("opening " + SigningKeySourceText(args.key));
    // The callback lets a notice be printed before a slow passphrase derivation, as LoadSecretKey
    // does just before unlocking.
    auto key =
        OpenSigningKey(args.key, [&] { AnnounceKeyDerivation(err, args.verbosity, "sign"); });
    if (!key)
        return Fail(err, "sign", key.error().message);
    // Without args.timestamp this stays empty; with it, the value is the current time from
    // std::time, in whole seconds.
    std::optional<std::int64_t> timestamp;
    if (args.timestamp)
        timestamp = static_cast<std::int64_t>(std::time(nullptr));
    auto text = SignatureTextFor(*file, *key->signer, args.comment, timestamp);
    if (!text)
        return Fail(err, "sign",
                    ShortVisibleText(args.file.string()) + ": " + text.error().message);
    step("writing " + sigFile.string());
    // The signature text's characters are viewed as bytes in place, with no copy.
    auto written = WriteFileBytes(
        sigFile, ByteView(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
    if (!written)
        return Fail(err, "sign", written.error().message);
    // The key's description is added only for a token key; a file key shows only its ID.
    out << "signed " << VisibleText(args.file.string()) << " with key "
        << signing::KeyIdText(key->signer->Id())
        << (args.key.OnToken() ? " (" + key->description + ")" : std::string()) << ": "
        << VisibleText(sigFile.string()) << '\n';
    return kExitOk;
}

} // namespace kvr::cli
