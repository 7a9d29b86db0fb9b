#pragma once
// Where per-user settings live, by the XDG base directory rules.

#include <filesystem>

namespace kvr {

// $XDG_CONFIG_HOME when it is absolute, else $HOME/.config, else the temporary folder.
std::filesystem::path UserConfigHome();

} // namespace kvr
