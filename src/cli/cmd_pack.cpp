/*
 * Runs the pack and unpack commands, which turn a file into a packed container and back, using the
 * download password unless noPassword is set. Each command checks the output path against the
 * input first, then reads, converts and writes, and returns through Fail at the first step that
 * fails, so nothing is written unless reading and converting succeeded. With inputFile set, pack
 * wraps the container with MakeFileVariant and unpack reads it back with ReadFileVariant. Progress
 * steps go to err at the chosen verbosity, and the one-line summary goes to out.
 */
#include "commands.h"

#include "base/output_target.h"
#include "base/visible_text.h"
#include "dlfile/file_io.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "packing/unpacker.h"
#include "password_hints.h"

namespace kvr::cli {

namespace {

// Gives the tail of the progress line, for example "without a password", or "with " followed by
// where the download password comes from. It must follow the same noPassword test as the Pack and
// Unpack calls, or the progress line would misreport the password that was used.
std::string PasswordUsed(const PackArgs& args) {
    return args.noPassword ? "without a password" : "with " + DownloadPasswordSource();
}

} // namespace

// The output path is checked, with the input named as "the input file", before anything is read,
// so a bad target fails before any work is done.
int RunPack(const PackArgs& args, std::ostream& out, std::ostream& err) {
    if (auto checked = CheckOutputFile(args.output, {{args.input, "the input file"}}); !checked)
        return Fail(err, "pack", checked.error().message);
    SayStep(err, args.verbosity, "pack", "reading " + args.input.string());
    auto data = ReadWholeFile(args.input);
    if (!data)
        return Fail(err, "pack", data.error().message);
    SayStep(err, args.verbosity, "pack",
            "packing " + std::to_string(data->size()) + " bytes " + PasswordUsed(args));
    // When noPassword is set, Pack gets an empty string; otherwise it gets the password from
    // DownloadPassword.
    auto packed = Pack(*data, args.noPassword ? std::string() : DownloadPassword());
    if (!packed)
        return Fail(err, "pack",
                    ShortVisibleText(args.input.string()) + ": " + packed.error().message);
    // The bytes written and reported are either the plain container or its file-variant wrapping,
    // so the reported size can differ from the size of the packed result.
    const Bytes bytes = args.inputFile ? MakeFileVariant(*packed) : std::move(packed).value();
    SayStep(err, args.verbosity, "pack", "writing " + args.output.string());
    auto written = WriteFileBytes(args.output, bytes);
    if (!written)
        return Fail(err, "pack", written.error().message);
    // Paths go through VisibleText, so control characters in a file name print visibly and cannot
    // alter the terminal.
    out << "packed " << VisibleText(args.input.string()) << " (" << data->size() << " bytes) into "
        << VisibleText(args.output.string()) << " (" << bytes.size() << " bytes)\n";
    return kExitOk;
}

int RunUnpack(const PackArgs& args, std::ostream& out, std::ostream& err) {
    if (auto checked = CheckOutputFile(args.output, {{args.input, "the input file"}}); !checked)
        return Fail(err, "unpack", checked.error().message);
    SayStep(err, args.verbosity, "unpack", "reading " + args.input.string());
    // Must match the form that pack wrote: the variant form is read only when inputFile is set.
    auto source = args.inputFile ? ReadFileVariant(args.input) : ReadWholeFile(args.input);
    if (!source)
        return Fail(err, "unpack", source.error().message);
    SayStep(err, args.verbosity, "unpack",
            "unpacking " + std::to_string(source->size()) + " bytes " + PasswordUsed(args));
    auto data = Unpack(*source, args.noPassword ? std::string() : DownloadPassword());
    // The message gets password hints, and noPassword is passed so the hint can depend on whether
    // a password was tried.
    if (!data)
        return Fail(err, "unpack",
                    WithUnpackPasswordHints(ShortVisibleText(args.input.string()) + ": " +
                                                data.error().message,
                                            args.noPassword));
    SayStep(err, args.verbosity, "unpack", "writing " + args.output.string());
    auto written = WriteFileBytes(args.output, *data);
    if (!written)
        return Fail(err, "unpack", written.error().message);
    out << "unpacked " << VisibleText(args.input.string()) << " into "
        << VisibleText(args.output.string()) << " (" << data->size() << " bytes)\n";
    return kExitOk;
}

} // namespace kvr::cli
