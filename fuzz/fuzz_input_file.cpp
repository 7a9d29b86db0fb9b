// Packed input files (O/S, boot, QCF): the 12-byte head, then the container, unpacked as
// the writer does (the prefix apart, the rest a slice at a time) and whole.
#include "dlfile/file_io.h"
#include "fuzz_support.h"
#include "packing/container.h"
#include "packing/unpacker.h"

#include <array>

namespace {

// The prefix first, then one slice buffer again and again.
class PrefixThenSlices : public kvr::UnpackTarget {
public:
    kvr::Result<std::span<std::uint8_t>> Next(std::uint64_t offset) override {
        if (offset < prefix_.size())
            return std::span<std::uint8_t>(prefix_).subspan(static_cast<std::size_t>(offset));
        return std::span<std::uint8_t>(slice_);
    }

private:
    std::array<std::uint8_t, 4> prefix_{};
    std::array<std::uint8_t, 4096> slice_{};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = kvr::fuzz::ScratchFile("input.ZOS", data, size);
    auto container = kvr::ReadFileVariant(path);
    if (!container)
        return 0;
    // Refusing the bytes is as good an answer as unpacking them; neither may crash.
    (void)kvr::Unpack(*container, "");
    auto checked = kvr::OpenContainer(std::move(container).value(), kvr::DownloadPassword());
    if (!checked)
        return 0;
    PrefixThenSlices target;
    (void)kvr::Decompress(*checked, target);
    return 0;
}
