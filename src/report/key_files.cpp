/*
 * Reads key and signature files as small text. ReadSmallTextFile checks that the path exists, is a
 * regular file and is at most 64 KiB before reading it. The public and secret key loaders then
 * parse that text and name the path in their errors.
 */
#include "key_files.h"

#include "dlfile/file_io.h"

#include <algorithm>

namespace kvr {

namespace fs = std::filesystem;

namespace {

// Key and signature files are a few hundred bytes; a trusted comment at most 8 KiB.
constexpr std::uintmax_t kMaxSmallFile = 64 * 1024;

} // namespace

Result<std::string> ReadSmallTextFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return MakeError(ErrorCode::NotFound, path.string() + ": file not found");
    if (!fs::is_regular_file(path, ec))
        return MakeError(ErrorCode::BadInput, path.string() + ": not a file");
    const auto size = fs::file_size(path, ec);
    // A size that cannot be read is refused with the same message as a size over the limit.
    if (ec || size > kMaxSmallFile)
        return MakeError(ErrorCode::BadInput,
                         path.string() + ": too large for a key or signature file");
    auto bytes = ReadWholeFile(path);
    // Keeps the read error's code and puts the path before its message.
    if (!bytes)
        return MakeError(bytes.error().code, path.string() + ": " + bytes.error().message);
    return std::string(bytes->begin(), bytes->end());
}

Result<signing::PublicKey> LoadPublicKey(const fs::path& path) {
    auto text = ReadSmallTextFile(path);
    if (!text)
        return text.error();
    return signing::ParsePublicKey(*text, path.string());
}

Result<signing::SecretKeyFile> ReadSecretKeyFile(const fs::path& path) {
    auto text = ReadSmallTextFile(path);
    if (!text)
        return text.error();
    auto file = signing::ParseSecretKeyFile(*text, path.string());
    // The secret key's text is zeroed once parsed, whether parsing succeeded or not.
    std::fill(text->begin(), text->end(), '\0');
    return file;
}

} // namespace kvr
