#pragma once
// What to do when packed bytes do not open because of their password, in zdc's options:
// each line of a message that gives such a reason gets the hint that helps there.

#include <string>

namespace kvr::cli {

// For the inputs a make unpacks (O/S, boot, binary library files).
std::string WithInputPasswordHints(const std::string& message);

// For zdc unpack; noPassword: it was run with --no-password.
std::string WithUnpackPasswordHints(const std::string& message, bool noPassword);

} // namespace kvr::cli
