// The settings dialog's folder follows the XDG base directory rules.

#include "comm_settings_location.h"

#include <cstdlib>
#include <system_error>

namespace kvr {

std::filesystem::path CommSettingsLocation::SettingsFolder() {
    std::filesystem::path base;
    // Relative values are to be ignored, as the XDG rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config && std::filesystem::path(config).is_absolute())
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        base = std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / "KorComGui2";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::string CommSettingsLocation::SettingsFileName() {
    return "KorComGui2.ini";
}

std::string CommSettingsLocation::FavoritesFileName() {
    return "Eth_Favorites.nfv";
}

} // namespace kvr
