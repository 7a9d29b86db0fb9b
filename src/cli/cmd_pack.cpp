#include "commands.h"

#include "base/output_target.h"
#include "base/visible_text.h"
#include "dlfile/file_io.h"
#include "dlfile/packing.h"

namespace kvr::cli {

int RunPack(const PackArgs& args, std::ostream& out, std::ostream& err) {
    if (auto checked = CheckOutputFile(args.output, {{args.input, "the input file"}}); !checked)
        return Fail(err, "pack", checked.error().message);
    auto data = ReadWholeFile(args.input);
    if (!data)
        return Fail(err, "pack", data.error().message);
    auto packed = Pack(*data, args.noPassword ? std::string() : DownloadPassword());
    if (!packed)
        return Fail(err, "pack",
                    ShortVisibleText(args.input.string()) + ": " + packed.error().message);
    const Bytes bytes = args.inputFile ? MakeFileVariant(*packed) : std::move(packed).value();
    auto written = WriteFileBytes(args.output, bytes);
    if (!written)
        return Fail(err, "pack", written.error().message);
    out << "packed " << VisibleText(args.input.string()) << " (" << data->size() << " bytes) into "
        << VisibleText(args.output.string()) << " (" << bytes.size() << " bytes)\n";
    return kExitOk;
}

int RunUnpack(const PackArgs& args, std::ostream& out, std::ostream& err) {
    if (auto checked = CheckOutputFile(args.output, {{args.input, "the input file"}}); !checked)
        return Fail(err, "unpack", checked.error().message);
    auto source = args.inputFile ? ReadFileVariant(args.input) : ReadWholeFile(args.input);
    if (!source)
        return Fail(err, "unpack", source.error().message);
    auto data = Unpack(*source, args.noPassword ? std::string() : DownloadPassword());
    if (!data)
        return Fail(err, "unpack",
                    ShortVisibleText(args.input.string()) + ": " + data.error().message);
    auto written = WriteFileBytes(args.output, *data);
    if (!written)
        return Fail(err, "unpack", written.error().message);
    out << "unpacked " << VisibleText(args.input.string()) << " into "
        << VisibleText(args.output.string()) << " (" << data->size() << " bytes)\n";
    return kExitOk;
}

} // namespace kvr::cli
