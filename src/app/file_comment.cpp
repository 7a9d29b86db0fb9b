/*
 * Stores and fetches a file's comment as the user.xdg.comment extended attribute, through setxattr
 * and getxattr.
 */
#include "app/file_comment.h"

#include <sys/xattr.h>

#include <array>

namespace kvr {

namespace {
constexpr const char* kCommentAttribute = "user.xdg.comment";
}

bool WriteFileCommentAttribute(const std::filesystem::path& path, const std::string& comment) {
    return setxattr(path.c_str(), kCommentAttribute, comment.data(), comment.size(), 0) == 0;
}

std::string ReadFileCommentAttribute(const std::filesystem::path& path) {
    // A comment longer than this 1024-byte buffer makes getxattr fail, and it then reads as empty.
    std::array<char, 1024> buffer{};
    const ssize_t length = getxattr(path.c_str(), kCommentAttribute, buffer.data(), buffer.size());
    if (length <= 0)
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace kvr
