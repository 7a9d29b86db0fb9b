#include "zdc_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kvr::test {

namespace {

// The suite opens and makes files in-process too, with the same core: it reads the same
// variables as zdc and must not see the host's either.
class OwnEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        for (const char* name :
             {"ZDC_PASSWORD", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME"})
            ::unsetenv(name);
    }
};
[[maybe_unused]] ::testing::Environment* const kOwnEnvironment =
    ::testing::AddGlobalTestEnvironment(new OwnEnvironment);

} // namespace

std::string ZdcPath() {
    return ZDC_BINARY;
}

ZdcRun RunZdc(const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& env,
              std::chrono::seconds limit) {
    std::vector<std::string> argv{ZdcPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, env, limit);
}

} // namespace kvr::test
