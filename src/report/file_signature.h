#pragma once
// Signing a .ZDC file: the one rule zdc sign and batch makes share. The trusted comment
// names the file and its content ID, so a signature also says what the file holds; no
// time goes into it unless asked, so signing is reproducible.

#include "base/bytes.h"
#include "base/result.h"
#include "signing/minisign_keys.h"
#include "signing/signer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kvr {

// "file:<name>\tcontentId:<sha256 of the inner stream>", after "timestamp:<seconds>\t"
// when a time is given.
std::string TrustedCommentFor(const std::string& fileName, const std::string& contentId,
                              std::optional<std::int64_t> timestamp = std::nullopt);

// The .minisig text for the packed file's bytes, signed by a key in memory or on a token
// (the signer's errors come back as they are). An empty untrusted comment takes the
// default. InvalidArgument when a comment cannot be stored (control characters, length).
Result<std::string> SignDownloadFile(ByteView fileBytes, const std::string& fileName,
                                     const std::string& contentId, signing::Signer& signer,
                                     const std::string& untrustedComment,
                                     std::optional<std::int64_t> timestamp = std::nullopt);

} // namespace kvr
