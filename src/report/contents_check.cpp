#include "report/contents_check.h"

#include "base/hex.h"
#include "base/visible_text.h"
#include "project/plc_family.h"
#include "report/design_export.h"

namespace kvr {

namespace fs = std::filesystem;

ContentsCheck CheckContents(const fs::path& file, Result<FileReading> reading, bool withNote,
                            std::optional<OpenedFile>* opened) {
    ContentsCheck check;
    if (!reading) {
        check.problem = "does not unpack: " + reading.error().message;
        return check;
    }
    const StreamLayout layout = reading->parts.layout;
    check.streamLength = layout.sections.back().end;
    check.version = static_cast<char>(layout.version);
    if (!layout.ChecksumHolds()) {
        check.problem = ShortVisibleText(file.string()) +
                        ": header checksum does not hold: stored " + Hex32(layout.storedChecksum) +
                        " at offset 0, computed " + Hex32(layout.computedChecksum) + " over the " +
                        std::to_string(layout.headerLength) + "-byte header";
        return check;
    }
    auto decoded = DecodeForReport(std::move(reading).value(), file.string());
    if (!decoded) {
        check.problem = decoded.error().message;
        return check;
    }
    // The family decides how every section is read; a value outside the table is no
    // design this program can make or a field tool can place.
    const std::int32_t family = decoded->project.PlcType();
    if (FindFamily(family) == nullptr) {
        check.problem = ShortVisibleText(file.string()) + ": the PLC family value " +
                        std::to_string(family) +
                        " at byte 5 of the inner stream is not a known family";
        return check;
    }
    // What extract writes must make again, or the user hears why not before relying on it.
    // The build takes the sections over instead of copying them.
    if (withNote)
        if (auto why = WhyNotMadeAgain(*decoded, &decoded->sections))
            check.note = *why;
    check.ok = true;
    if (opened != nullptr)
        opened->emplace(std::move(decoded).value());
    return check;
}

} // namespace kvr
