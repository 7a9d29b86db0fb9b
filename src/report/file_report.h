#pragma once
// What a .ZDC file holds, read with the same code that opens it in the designer, as a
// JSON document (stable keys, documented in the README) and as text for people.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/file_reader.h"
#include "dlfile/stream_sections.h"
#include "project/project.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace kvr {

struct OpenedFile {
    std::uintmax_t fileSize = 0;
    std::uint64_t streamLength = 0;
    StreamLayout layout;
    // The sections the reading kept, in layout order; empty where it did not keep them.
    std::array<Bytes, kStreamSectionCount> sections;
    // The design as the file holds it, but for the contents of its files: those stay in
    // sections.
    clsProject project;
    // SHA-256 of the stream and of each section in layout order, taken while unpacking.
    std::string contentId;
    std::array<std::string, kStreamSectionCount> sectionHashes;
};

// Decodes the fields of a file read (ReadDownloadFile) with a sink that kept at least the
// sections ReadForFields names; shownName names the file in messages. A header whose checksum
// does not hold is still decoded, so that what it says can be shown (layout.ChecksumHolds()
// tells).
Result<OpenedFile> DecodeForReport(FileReading reading, const std::string& shownName);
// ReadDownloadFile through sink, then DecodeForReport.
Result<OpenedFile> ReadFileForReport(const std::filesystem::path& path, StreamSink& sink);

// Every field, section (with SHA-256) and the content ID. Keys in a fixed order. The path
// and the names are JsonSafeText, so the document always dumps as valid JSON.
nlohmann::ordered_json DescribeFile(const OpenedFile& file, const std::string& shownPath);

// The same document laid out for reading, every text shown visibly (VisibleText).
std::string DescribeAsText(const nlohmann::ordered_json& report);

// Text of an after-download command: "Do Nothing" ... "PLC Init"; empty outside 0..3.
std::string AfterDownloadText(std::int32_t op);

} // namespace kvr
