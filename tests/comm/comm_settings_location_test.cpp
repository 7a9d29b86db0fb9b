/*
 * Checks where the settings folder is found: under an absolute XDG_CONFIG_HOME, otherwise under
 * HOME's .config. The folder is created and both file names are fixed.
 */
#include "comm/comm_settings_location.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kvr {
namespace {

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv or unsetenv can change what getenv returned; a
        // null value removes the variable for the scope.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Kept as the caller's pointer, so the name must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CommSettingsLocation, FollowsXdgConfigHomeAndCreatesTheFolder) {
    test::TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
    const auto folder = CommSettingsLocation::SettingsFolder();
    EXPECT_EQ(folder, dir / "KorComGui2");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(CommSettingsLocation::SettingsFileName(), "KorComGui2.ini");
    EXPECT_EQ(CommSettingsLocation::FavoritesFileName(), "Eth_Favorites.nfv");
}

TEST(CommSettingsLocation, FallsBackToHomeConfigWhenUnsetOrRelative) {
    test::TempDir dir;
    ScopedEnv home("HOME", dir.path().c_str());
    // An unset and a relative XDG_CONFIG_HOME must both fall back to the same folder.
    for (const char* value : {static_cast<const char*>(nullptr), "relative/config"}) {
        ScopedEnv config("XDG_CONFIG_HOME", value);
        EXPECT_EQ(CommSettingsLocation::SettingsFolder(), dir / ".config" / "KorComGui2");
    }
}

} // namespace
} // namespace kvr
