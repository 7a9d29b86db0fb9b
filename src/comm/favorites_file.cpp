/*
 * Checks favourite entries, including whether the address is an IPv4 address or a host name, and
 * turns the favourites list to and from text with a signature line and tab-separated entries.
 * ParseFavorites refuses the whole text at the first bad line, naming its number. FavoriteProblem
 * is applied both while parsing and when the dialog adds an entry, so a list that was read and one
 * built by hand meet the same rules.
 */
#include "favorites_file.h"

#include <charconv>

namespace kvr {
namespace {

// The parts of text between separators; an empty text is one empty part.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        // A trailing separator gives a last empty part: "a." at '.' is "a" and "".
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

bool HasBreak(const std::string& s) {
    return s.find_first_of("\t\r\n") != std::string::npos;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetterOrDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Four decimal numbers 0 to 255 separated by dots.
bool IsIpv4Address(const std::string& text) {
    const auto parts = SplitAt(text, '.');
    // Exactly four parts: "1.2.3" fails, and so does "1.2.3.4." with its empty fifth part.
    if (parts.size() != 4)
        return false;
    for (const std::string& part : parts) {
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Each part is 1 to 3 digits, all parsed: "01" passes as 1, "1234" fails on length and
        // "256" on value.
        if (part.empty() || part.size() > 3 || ec != std::errc{} ||
            ptr != part.data() + part.size() || value > 255)
            return false;
    }
    return true;
}

// Labels of letters, digits and hyphens, 1 to 63 long, neither starting nor ending with a
// hyphen; the whole at most 253 characters.
bool IsHostName(const std::string& text) {
    if (text.empty() || text.size() > 253)
        return false;
    for (const std::string& label : SplitAt(text, '.')) {
        // An empty label refuses "a..b" and a trailing dot such as "plc."; "plc-1.local" passes
        // and "-plc" fails.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!IsLetterOrDigit(c) && c != '-')
                return false;
    }
    return true;
}

bool IsUsableAddress(const std::string& text) {
    // Digits and dots alone can only mean an IPv4 address: "999.1.1" is no host name.
    const bool numeric = text.find_first_not_of("0123456789.") == std::string::npos;
    return numeric ? IsIpv4Address(text) : IsHostName(text);
}

} // namespace

std::optional<std::string> FavoriteProblem(const Favorite& favorite) {
    if (favorite.name.empty() || HasBreak(favorite.name))
        return "A favourite needs a name without tabs or line breaks.";
    // Tested apart from the address check so that an empty address gets its own message.
    if (favorite.address.empty())
        return "The address of \"" + favorite.name + "\" is empty.";
    if (!IsUsableAddress(favorite.address))
        return "The address \"" + favorite.address + "\" of \"" + favorite.name +
               "\" is neither an IPv4 address (four numbers 0 to 255, such as 192.168.0.10) "
               "nor a host name.";
    // Parsing lets 0 through its range check, so port 0 is refused here.
    if (favorite.port == 0)
        return "The port of \"" + favorite.name + "\" must be 1 to 65535.";
    return std::nullopt;
}

Result<std::vector<Favorite>> ParseFavorites(const std::string& text) {
    std::vector<Favorite> favorites;
    if (text.empty())
        return favorites;
    std::size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A trailing carriage return is dropped, so lines ending in CRLF parse like lines ending
        // in LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto refuse = [&](const std::string& why) {
            return MakeError(ErrorCode::BadInput, "Line " + std::to_string(lineNumber) +
                                                      " of the favourites file " + why);
        };
        // The first line must equal the signature exactly; an empty text never reaches this line,
        // since it returns an empty list above.
        if (lineNumber == 1) {
            if (line != kFavoritesSignature)
                return refuse("does not start with \"" + std::string(kFavoritesSignature) + "\".");
            continue;
        }
        if (line.empty())
            continue;
        const auto fields = SplitAt(line, '\t');
        if (fields.size() != 3)
            return refuse("holds " + std::to_string(fields.size()) +
                          " fields instead of name, address and port.");
        Favorite favorite{fields[0], fields[1], 0};
        unsigned port = 0;
        const auto& p = fields[2];
        const auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), port);
        // The whole field must be digits: "80x", " 80" and "-1" fail; "0" passes here and is
        // refused by FavoriteProblem.
        if (ec != std::errc{} || ptr != p.data() + p.size() || port > 65535)
            return refuse("holds the port \"" + p + "\", which is not 1 to 65535.");
        favorite.port = static_cast<std::uint16_t>(port);
        if (const auto problem = FavoriteProblem(favorite))
            return refuse("is not usable: " + *problem);
        favorites.push_back(std::move(favorite));
    }
    return favorites;
}

std::string FormatFavorites(const std::vector<Favorite>& favorites) {
    // Nothing is escaped; FavoriteProblem keeps tabs and line breaks out of the name, and the
    // address check allows only letters, digits, dots and hyphens, so the output parses back.
    std::string text = std::string(kFavoritesSignature) + "\n";
    for (const Favorite& f : favorites)
        text += f.name + "\t" + f.address + "\t" + std::to_string(f.port) + "\n";
    return text;
}

} // namespace kvr
