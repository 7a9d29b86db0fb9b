#pragma once
// The designer's icons, kept in the resource file of this library.

#include <QIcon>

namespace kvr {

// Registers the icon resources; call once before the first icon is used (a static
// library's resources are not registered by themselves).
void InitUiResources();

// Resource paths.
inline constexpr const char* kAppIconPath = ":/icons/app.png";
inline constexpr const char* kLockedIconPath = ":/icons/locked.png";
inline constexpr const char* kUnlockedIconPath = ":/icons/unlocked.png";

// The program icon, "APP_ICON".
QIcon AppIcon();

} // namespace kvr
