// What zdc info, verify and extract do with a file that holds any inner stream: the report in
// both forms and the design file extract writes. What decodes as a design must inspect.
#include "dlfile/file_reader.h"
#include "dlfile/stream_reader.h"
#include "fuzz_support.h"
#include "report/design_export.h"
#include "report/file_report.h"

#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = kvr::fuzz::PackedScratchFile("inspect.ZDC", data, size);
    kvr::KeepEverySection sink;
    auto reading = kvr::ReadDownloadFile(path, sink);
    if (!reading)
        return 0;
    bool decodes = false;
    {
        kvr::StreamParts parts = reading->parts;
        kvr::clsProject project;
        project.Reset();
        decodes = kvr::DecodeStream(project, parts, kvr::DecodeScope::Everything).ok();
    }
    auto opened = kvr::DecodeForReport(std::move(reading).value(), path.string());
    if (!opened) {
        if (decodes)
            std::abort();
        return 0;
    }
    const auto report = kvr::DescribeFile(*opened, "fuzz.ZDC");
    // What each gives is not judged here; that they return on any stream is.
    (void)kvr::DescribeAsText(report);
    (void)report.dump(2);

    const auto files = kvr::ExtractedSectionFiles(opened->layout);
    (void)kvr::ExportDesign(*opened, files).dump(2);
    // The design extract writes, read back as make reads it.
    (void)kvr::WhyNotMadeAgain(*opened);
    return 0;
}
