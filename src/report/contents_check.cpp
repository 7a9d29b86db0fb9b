#include "report/contents_check.h"

#include "base/hex.h"
#include "base/visible_text.h"
#include "dlfile/download_file.h"
#include "dlfile/stream_reader.h"
#include "project/plc_family.h"
#include "report/design_export.h"
#include "report/file_report.h"

namespace kvr {

namespace fs = std::filesystem;

ContentsCheck CheckContents(const fs::path& file, bool withNote) {
    ContentsCheck check;
    // Unpacked in parts: the design check below takes each section as a buffer of its own,
    // and so gets them without a copy.
    auto parts = ReadDownloadFileParts(file);
    if (!parts) {
        check.problem = "does not unpack: " + parts.error().message;
        return check;
    }
    const StreamLayout& layout = parts->layout;
    check.streamLength = layout.sections.back().end;
    check.version = static_cast<char>(layout.version);
    if (!layout.ChecksumHolds()) {
        check.problem = ShortVisibleText(file.string()) +
                        ": header checksum does not hold: stored " + Hex32(layout.storedChecksum) +
                        " at offset 0, computed " + Hex32(layout.computedChecksum) + " over the " +
                        std::to_string(layout.headerLength) + "-byte header";
        return check;
    }
    // The report's design: its fields; the sections stay in the parts.
    OpenedFile opened;
    opened.layout = layout;
    opened.project.Reset();
    if (auto loaded = LoadStreamFields(opened.project, parts->head, parts->prefix, parts->contents);
        !loaded) {
        check.problem = ShortVisibleText(file.string()) +
                        ": inner stream does not decode: " + loaded.error().message;
        return check;
    }
    // The family decides how every section is read; a value outside the table is no
    // design this program can make or a field tool can place.
    const std::int32_t family = opened.project.PlcType();
    if (FindFamily(family) == nullptr) {
        check.problem = ShortVisibleText(file.string()) + ": the PLC family value " +
                        std::to_string(family) +
                        " at byte 5 of the inner stream is not a known family";
        return check;
    }
    // What extract writes must make again, or the user hears why not before relying on it.
    if (!withNote) {
        check.ok = true;
        return check;
    }
    if (auto why = WhyNotMadeAgain(opened, &parts->contents))
        check.note = *why;
    check.ok = true;
    return check;
}

} // namespace kvr
