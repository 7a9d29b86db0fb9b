#pragma once
// What a signature of a .ZDC file is taken over: its bytes, its name and the content ID of
// its inner stream. zdc sign and the designer's Make File read a file for signing alike, so
// both sign only what opens as a download file.

#include "base/bytes.h"
#include "base/result.h"
#include "signing/minisign_keys.h"
#include "signing/signer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kvr {

struct FileToSign {
    Bytes bytes;
    std::string fileName; // the name the trusted comment carries
    std::string contentId;
};

// Reads file for signing. NotFound or BadInput naming the file when it is missing, not a
// regular file, or not a usable download file (said as "nothing was signed").
Result<FileToSign> ReadFileToSign(const std::filesystem::path& file);

// The .minisig text of the file, as zdc sign writes it, with a key in memory or on a token.
Result<std::string> SignatureTextFor(const FileToSign& file, signing::Signer& signer,
                                     const std::string& untrustedComment = {},
                                     std::optional<std::int64_t> timestamp = std::nullopt);

} // namespace kvr
