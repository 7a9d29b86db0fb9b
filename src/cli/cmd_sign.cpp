#include "commands.h"

#include "base/output_target.h"
#include "base/visible_text.h"
#include "dlfile/file_io.h"
#include "dlfile/packing.h"
#include "report/contents_check.h"
#include "report/file_signature.h"
#include "report/sha256.h"
#include "secret_keys.h"
#include "signing_keys.h"

#include <ctime>

namespace kvr::cli {

namespace fs = std::filesystem;

int RunSign(const SignArgs& args, std::ostream& out, std::ostream& err) {
    const fs::path sigFile = args.signature.value_or(fs::path(args.file.string() + ".minisig"));
    std::vector<CommandInput> inputs{{args.file, "the file to sign"}};
    for (CommandInput& input : SigningKeyInputs(args.key))
        inputs.push_back(std::move(input));
    if (auto checked = CheckOutputFile(sigFile, inputs); !checked)
        return Fail(err, "sign", checked.error().message);
    const auto step = [&](const std::string& text) { SayStep(err, args.verbosity, "sign", text); };
    std::error_code ec;
    if (!fs::exists(args.file, ec))
        return Fail(err, "sign", ShortVisibleText(args.file.string()) + ": file not found");
    if (!fs::is_regular_file(args.file, ec))
        return Fail(err, "sign", ShortVisibleText(args.file.string()) + ": not a file");
    step("checking that " + args.file.string() + " opens as a download file");
    // Only what opens as a download file is signed, by the same check as verify's: a
    // signature vouches for a file a field tool can load.
    const ContentsCheck contents = CheckContents(args.file, false);
    if (!contents.ok) {
        const std::string shown = ShortVisibleText(args.file.string());
        std::string problem = contents.problem;
        if (problem.rfind(shown + ": ", 0) == 0)
            problem.erase(0, shown.size() + 2);
        return Fail(err, "sign",
                    shown + ": not a usable download file, so nothing was signed: " + problem);
    }
    auto bytes = ReadWholeFile(args.file);
    if (!bytes)
        return Fail(err, "sign",
                    ShortVisibleText(args.file.string()) + ": " + bytes.error().message);
    auto stream = UnpackFile(*bytes, nullptr, false);
    if (!stream)
        return Fail(err, "sign",
                    ShortVisibleText(args.file.string()) +
                        ": not a usable download file: " + stream.error().message);
    const std::string contentId = Sha256Hex(*stream);
    stream->clear();
    stream->shrink_to_fit();

    step("opening " + SigningKeySourceText(args.key));
    auto key =
        OpenSigningKey(args.key, [&] { AnnounceKeyDerivation(err, args.verbosity, "sign"); });
    if (!key)
        return Fail(err, "sign", key.error().message);
    std::optional<std::int64_t> timestamp;
    if (args.timestamp)
        timestamp = static_cast<std::int64_t>(std::time(nullptr));
    auto text = SignDownloadFile(*bytes, args.file.filename().string(), contentId, *key->signer,
                                 args.comment, timestamp);
    if (!text)
        return Fail(err, "sign",
                    ShortVisibleText(args.file.string()) + ": " + text.error().message);
    step("writing " + sigFile.string());
    auto written = WriteFileBytes(
        sigFile, ByteView(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
    if (!written)
        return Fail(err, "sign", written.error().message);
    out << "signed " << VisibleText(args.file.string()) << " with key "
        << signing::KeyIdText(key->signer->Id())
        << (args.key.OnToken() ? " (" + key->description + ")" : std::string()) << ": "
        << VisibleText(sigFile.string()) << '\n';
    return kExitOk;
}

} // namespace kvr::cli
