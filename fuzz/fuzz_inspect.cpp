// What zdc info, verify and extract do with an unpacked inner stream: the report in both
// forms and the design file extract writes. What verify accepts must inspect.
#include "dlfile/stream_reader.h"
#include "report/design_export.h"
#include "report/file_report.h"

#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kvr::Bytes stream(data, data + size);
    kvr::clsProject project;
    project.Reset();
    const bool verifies = kvr::LoadStream(project, stream).ok();

    auto opened = kvr::InspectStream(std::move(stream), size + 80);
    if (!opened) {
        if (verifies)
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
