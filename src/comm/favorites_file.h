#pragma once
// The Ethernet favourites list the settings dialog keeps beside its settings file.
// Layout: docs/favorites-format.md.

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvr {

inline constexpr const char* kFavoritesSignature = "KorComGui2 Ethernet Favorites 1";

struct Favorite {
    std::string name;    // UTF-8, no tab or line break
    std::string address; // host name or IP address
    std::uint16_t port = 0;

    bool operator==(const Favorite&) const = default;
};

// An empty text is an empty list. A line that breaks the layout is refused with its number.
Result<std::vector<Favorite>> ParseFavorites(const std::string& text);

std::string FormatFavorites(const std::vector<Favorite>& favorites);

// nullopt when the entry can be stored; otherwise what is wrong with it.
std::optional<std::string> FavoriteProblem(const Favorite& favorite);

} // namespace kvr
