#pragma once
// What a .ZDC file holds, read with the same code that opens it in the designer, as a
// JSON document (stable keys, documented in the README) and as text for people.

#include "base/bytes.h"
#include "base/result.h"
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
    Bytes stream; // the inner stream, when it is held
    StreamLayout layout;
    // The design as the file holds it, but for the contents of its files: those are read
    // from stream, where layout places them.
    clsProject project;
    // SHA-256 of the stream and of each section in layout order, taken while unpacking.
    std::string contentId;
    std::array<std::string, kStreamSectionCount> sectionHashes;
};

// What DescribeFile needs of a .ZDC file, read without holding its inner stream: stream
// stays empty. Errors and what is decoded as for OpenForInspection.
Result<OpenedFile> OpenForReport(const std::filesystem::path& path);

// Reads, unpacks, lays out and decodes a .ZDC file. A header whose checksum does not hold
// is still decoded, so that what it says can be shown (layout.ChecksumHolds() tells).
Result<OpenedFile> OpenForInspection(const std::filesystem::path& path);
// The same for an inner stream already unpacked from a file of fileSize bytes.
Result<OpenedFile> InspectStream(Bytes stream, std::uintmax_t fileSize);

// Every field, section (with SHA-256) and the content ID. Keys in a fixed order. The path
// and the names are JsonSafeText, so the document always dumps as valid JSON.
nlohmann::ordered_json DescribeFile(const OpenedFile& file, const std::string& shownPath);

// The same document laid out for reading, every text shown visibly (VisibleText).
std::string DescribeAsText(const nlohmann::ordered_json& report);

// Text of an after-download command: "Do Nothing" ... "PLC Init"; empty outside 0..3.
std::string AfterDownloadText(std::int32_t op);

} // namespace kvr
