#pragma once
// Decodes an inner stream (header versions 'd', 'e', 'f') back into a design.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/stream_sections.h"
#include "project/project.h"

#include <array>

#include <string>

namespace kvr {

// Expects a project on which Reset has just been called. Rejects, before copying any
// section, a stream shorter than its header, a bad checksum or version, and section ends
// beyond the stream or going backwards. The message says what and where.
Result<void> LoadStream(clsProject& project, ByteView stream);
// The same, but the contents of the files (application, O/S, boot, binary library, ZPT,
// fonts, ZIL) stay out of the design: for reports that read them from the stream itself.
Result<void> LoadStreamFields(clsProject& project, ByteView stream);
// The same for a stream in parts, as LoadStreamParts takes them.
Result<void> LoadStreamFields(clsProject& project, ByteView head, ByteView prefix,
                              const std::array<Bytes, kStreamSectionCount>& contents);
// The sections LoadStreamFields reads: those a report shows whole, and the application,
// from which the data-tables option is derived.
bool ReadForFields(StreamSectionId id);
// The same for a stream of which only the sections ReadForFields names are held: lengths
// gives the length of every section, contents the held ones (the others may be empty).
Result<void> LoadStreamFields(clsProject& project, ByteView head, ByteView prefix,
                              const std::array<Bytes, kStreamSectionCount>& contents,
                              const std::array<std::size_t, kStreamSectionCount>& lengths);
// The same as LoadStream for a stream unpacked in parts, each section straight into the
// buffer the design keeps: head holds at least the stream's first bytes up to the end of
// its header, prefix everything before the first section, contents each section in
// stream order.
Result<void> LoadStreamParts(clsProject& project, ByteView head, ByteView prefix,
                             std::array<Bytes, kStreamSectionCount> contents);

bool CheckHeader(ByteView header); // length 1900 or 1896
std::string FieldToText(ByteView field256);

} // namespace kvr
