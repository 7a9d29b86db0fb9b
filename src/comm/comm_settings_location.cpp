// The settings dialog's folder follows the XDG base directory rules.

#include "comm_settings_location.h"

#include "base/config_home.h"

#include <system_error>

namespace kvr {

std::filesystem::path CommSettingsLocation::SettingsFolder() {
    std::filesystem::path folder = UserConfigHome() / "KorComGui2";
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
