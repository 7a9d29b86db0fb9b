// The private-profile lookup the settings dialog's file is read with.

#include "comm_settings_file.h"

#include "base/regular_file.h"
#include "base/text.h"

#include <ini.h>

#include <optional>
#include <sstream>

namespace kvr {
namespace {

// The profile call fills a buffer of 250 characters including the terminator.
constexpr std::size_t kMaxValueLength = 249;
// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::uint64_t kMaxProfileSize = 16u << 20;

struct Lookup {
    std::string_view section;
    std::string_view key;
    std::optional<std::string> value; // first occurrence wins
};

int OnEntry(void* user, const char* section, const char* name, const char* value) {
    auto* lookup = static_cast<Lookup*>(user);
    if (!lookup->value && EqualsNoCase(section, lookup->section) && EqualsNoCase(name, lookup->key))
        lookup->value = value;
    return 1;
}

// Indented lines are ordinary entries in a profile file, not continuations of the
// previous value as the parser would take them.
std::string WithoutIndentation(std::istream& in) {
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos)
            out.append(line, first);
        out += '\n';
    }
    return out;
}

std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultText,
                                    const std::filesystem::path& path) {
    std::string answer = defaultText;
    // Unreadable, like missing, gives the default; a FIFO or a device is never waited on.
    if (auto content = ReadRegularFileText(path, kMaxProfileSize)) {
        std::istringstream in(*content);
        const std::string text = WithoutIndentation(in);
        Lookup lookup{section, key, std::nullopt};
        ini_parse_string(text.c_str(), &OnEntry, &lookup);
        if (lookup.value)
            answer = Unquoted(*lookup.value);
    }
    if (answer.size() > kMaxValueLength)
        answer.resize(kMaxValueLength);
    return answer;
}

} // namespace kvr
