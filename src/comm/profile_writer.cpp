/*
 * Rewrites the text of an INI-style profile so that one section holds the given key=value entries,
 * and leaves every other line as written. The text is split on '\n' into lines that keep any
 * trailing '\r'. Small parsers read section headers and key lines from trimmed copies.
 * SetProfileEntries scans the first block of the matching section and replaces matching keys in
 * place. It then inserts the remaining entries after the block's last non-blank line, or appends a
 * new section, and joins the lines back together.
 */
#include "profile_writer.h"

#include "base/text.h"

#include <optional>

namespace kvr {
namespace {

// Strips spaces, tabs and carriage returns from both ends; an all-blank string gives an empty
// view. Example: " \tkey\r" gives "key".
std::string_view Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// A header is a trimmed line that starts with '[' and has a later ']'; the name between them is
// trimmed and any text after ']' is ignored, so "[ Comm ] ;x" gives "Comm".
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view t = Trimmed(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trimmed(t.substr(1, close - 1));
}

// Lines starting with ';' or '#' are comments; the key is the trimmed text before the first '=',
// so "Port = 3" gives "Port" and "=x" gives an empty key.
std::optional<std::string_view> KeyName(std::string_view line) {
    const std::string_view t = Trimmed(line);
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return Trimmed(t.substr(0, eq));
}

// A last line without '\n' is kept, but a text that ends in '\n' gives no empty last line, so
// "a\nb\n" and "a\nb" both give two lines; '\r' stays on each line so its ending can be restored.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

std::string SetProfileEntries(const std::string& text, const std::string& section,
                              const ProfileEntries& entries) {
    // The first CRLF anywhere decides the ending of lines that had no '\r'; a line that ends in
    // '\r' always gets just '\n' back.
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> lines = SplitLines(text);
    // written[i] marks entry i as placed, so a key that appears twice in the block is replaced
    // only at its first line and the later line stays as it is.
    std::vector<bool> written(entries.size(), false);

    auto entryLine = [&](std::size_t i) { return entries[i].first + "=" + entries[i].second; };

    std::optional<std::size_t> sectionStart;
    std::size_t blockEnd = lines.size(); // one past the last non-empty line of the block
    for (std::size_t n = 0; n < lines.size(); ++n) {
        // A second header after the matching one ends the scan, so only the first block of that
        // section is changed and later blocks with the same name stay untouched.
        if (const auto name = SectionName(lines[n])) {
            if (sectionStart)
                break;
            if (EqualsNoCase(*name, section)) {
                sectionStart = n;
                blockEnd = n + 1;
            }
            continue;
        }
        if (!sectionStart)
            continue;
        // Blank lines do not move blockEnd, so added entries go before the blank lines that
        // separate the block from the next section.
        if (!Trimmed(lines[n]).empty())
            blockEnd = n + 1;
        const auto key = KeyName(lines[n]);
        if (!key)
            continue;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!written[i] && EqualsNoCase(*key, entries[i].first)) {
                // The replaced line keeps its own '\r', so its ending survives even in a text that
                // mixes endings.
                const bool cr = !lines[n].empty() && lines[n].back() == '\r';
                lines[n] = entryLine(i) + (cr ? "\r" : "");
                written[i] = true;
                break;
            }
        }
    }

    std::vector<std::string> added;
    if (!sectionStart) {
        // Separates the new section from a non-blank last line with one empty line.
        if (!lines.empty() && !Trimmed(lines.back()).empty())
            added.emplace_back();
        added.push_back("[" + section + "]");
        blockEnd = lines.size();
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!written[i])
            added.push_back(entryLine(i));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(blockEnd), added.begin(), added.end());

    std::string out;
    for (const std::string& line : lines) {
        out += line;
        if (line.empty() || line.back() != '\r')
            out += eol;
        else
            out += '\n';
    }
    return out;
}

} // namespace kvr
