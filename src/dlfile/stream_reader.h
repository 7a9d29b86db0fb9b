#pragma once
// Decodes an inner stream (header versions 'd', 'e', 'f') back into a design.

#include "base/bytes.h"
#include "base/result.h"
#include "project/project.h"

#include <string>

namespace kvr {

// Expects a project on which Reset has just been called. Rejects, before copying any
// section, a stream shorter than its header, a bad checksum or version, and section ends
// beyond the stream or going backwards. The message says what and where.
Result<void> LoadStream(clsProject& project, ByteView stream);

bool CheckHeader(ByteView header); // length 1900 or 1896
std::string FieldToText(ByteView field256);
bool HasDataTables(ByteView appImage);

} // namespace kvr
