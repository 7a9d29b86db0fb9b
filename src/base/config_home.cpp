#include "config_home.h"

#include <cstdlib>

namespace kvr {

std::filesystem::path UserConfigHome() {
    // Relative values are to be ignored, as the XDG rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config && std::filesystem::path(config).is_absolute())
        return config;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config";
    return std::filesystem::temp_directory_path();
}

} // namespace kvr
