#pragma once
// Text that came from outside (a file's names, a path, a table cell) on its way to a
// terminal or a JSON document. A terminal obeys control characters, so they are shown
// visibly; a line feed inside a value never starts a new line of output. Bytes that are
// not UTF-8 (a Linux file name can be any bytes) are shown by the same rule everywhere.

#include <cstddef>
#include <string>
#include <string_view>

namespace kvr {

// The text with every control character (C0, DEL, C1) and every byte that is not part of
// a well-formed UTF-8 character written as \xNN (two upper-case hex digits). Everything
// else, backslashes included, is kept as it is.
std::string VisibleText(std::string_view text);

// VisibleText of at most maxBytes of the text (cut at a character boundary); a longer
// text ends in "..." and its length: `abc... (52428800 bytes)`.
inline constexpr std::size_t kShownValueBytes = 200;
std::string ShortVisibleText(std::string_view text, std::size_t maxBytes = kShownValueBytes);

// ShortVisibleText in double quotes, as messages quote names and paths.
std::string QuotedValue(std::string_view text, std::size_t maxBytes = kShownValueBytes);

// The text as a JSON string's content: well-formed UTF-8 is kept (JSON escapes controls
// itself); each byte that is not part of well-formed UTF-8 becomes the six characters
// \xNN, so any file name gives valid JSON.
std::string JsonSafeText(std::string_view text);

} // namespace kvr
