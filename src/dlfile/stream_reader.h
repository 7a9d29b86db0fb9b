#pragma once
// Decodes an inner stream (header versions 'd', 'e', 'f') back into a design.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/stream_sections.h"
#include "project/project.h"

#include <array>
#include <string>

namespace kvr {

// An inner stream in parts, as the reader hands it over.
struct StreamParts {
    StreamLayout layout; // as the header places the sections; its checksum not yet required
    Bytes head;          // the first bytes, at least up to the end of the header
    Bytes prefix;        // everything before the first section
    std::array<Bytes, kStreamSectionCount> sections; // in layout order; empty where not kept
};

enum class DecodeScope {
    // The whole design: every section moves out of the parts into it, without a copy.
    Everything,
    // The design's fields: of the sections only those a report shows whole are copied in, the
    // files' contents stay in the parts. Only the sections ReadForFields names must be held.
    Fields,
};

// Expects a project on which Reset has just been called. Rejects, before changing the design,
// a stream shorter than its header, a bad checksum or version, section ends beyond the
// stream or going backwards, and parts that do not match the header. The message says what
// and where.
Result<void> DecodeStream(clsProject& project, StreamParts& parts, DecodeScope scope);

// The sections the fields are decoded from: those a report shows whole, and the application,
// from which the data-tables option is derived.
bool ReadForFields(StreamSectionId id);

bool CheckHeader(ByteView header); // length 1900 or 1896
std::string FieldToText(ByteView field256);

} // namespace kvr
