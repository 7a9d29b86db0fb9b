#pragma once
// Where the communication settings dialog keeps its settings and favourites files.

#include <filesystem>
#include <string>

namespace kvr {

struct CommSettingsLocation {
    // $XDG_CONFIG_HOME/KorComGui2, or ~/.config/KorComGui2.
    static std::filesystem::path SettingsFolder();
    static std::string SettingsFileName();  // "KorComGui2.ini"
    static std::string FavoritesFileName(); // "Eth_Favorites.nfv"
};

} // namespace kvr
