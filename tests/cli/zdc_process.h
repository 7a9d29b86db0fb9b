#pragma once
// Runs the built zdc as a separate process, as scripts do.

#include "support/process_run.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace kvr::test {

using ZdcRun = ProcessRun;

// env as RunProcess takes it.
ZdcRun RunZdc(const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& env = {},
              std::chrono::seconds limit = kHangLimit);

// The path of the zdc binary under test.
std::string ZdcPath();

} // namespace kvr::test
