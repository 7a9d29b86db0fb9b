/*
 * Checks, reads and writes the favourites text: a signature line, then one line per entry with
 * name, address and port separated by tabs. ParseFavorites checks each line with FavoriteProblem
 * and refuses the whole text at the first bad line, naming its number; FormatFavorites writes the
 * same layout back.
 */
#include "favorites_file.h"

#include <charconv>

namespace kvr {
namespace {

// Fields lie between tabs: a line without a tab is one field, and "a\t\tb" gives three with an
// empty middle.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

bool HasBreak(const std::string& s) {
    return s.find_first_of("\t\r\n") != std::string::npos;
}

} // namespace

std::optional<std::string> FavoriteProblem(const Favorite& favorite) {
    if (favorite.name.empty() || HasBreak(favorite.name))
        return "A favourite needs a name without tabs or line breaks.";
    // The address only has to be non-empty and free of tabs, line breaks and spaces.
    if (favorite.address.empty() || HasBreak(favorite.address) ||
        favorite.address.find(' ') != std::string::npos)
        return "The address of \"" + favorite.name + "\" is empty or holds spaces.";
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
    // A final newline adds no empty line, because the loop ends once start passes the last
    // character.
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
        if (lineNumber == 1) {
            if (line != kFavoritesSignature)
                return refuse("does not start with \"" + std::string(kFavoritesSignature) + "\".");
            continue;
        }
        // Blank lines after the signature are skipped, not refused.
        if (line.empty())
            continue;
        const auto fields = SplitFields(line);
        if (fields.size() != 3)
            return refuse("holds " + std::to_string(fields.size()) +
                          " fields instead of name, address and port.");
        Favorite favorite{fields[0], fields[1], 0};
        unsigned port = 0;
        const auto& p = fields[2];
        // The whole field must be digits: "80x", " 80" and "-1" fail; "0" passes here and is
        // refused by FavoriteProblem.
        const auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), port);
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
    // Nothing is escaped; FavoriteProblem keeps tabs and line breaks out of the name and address,
    // so the output parses back.
    std::string text = std::string(kFavoritesSignature) + "\n";
    for (const Favorite& f : favorites)
        text += f.name + "\t" + f.address + "\t" + std::to_string(f.port) + "\n";
    return text;
}

} // namespace kvr
