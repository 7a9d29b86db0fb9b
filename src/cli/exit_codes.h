#pragma once
// Exit codes of zdc: scripts branch on them.

namespace kvr::cli {

inline constexpr int kExitOk = 0;  // done; or the answer is "yes"
inline constexpr int kExitNo = 1;  // the answer is "no": verify failed, files differ
inline constexpr int kExitBad = 2; // bad usage or bad input; nothing written

} // namespace kvr::cli
