#pragma once
// The comment file managers show for a file: the extended attribute user.xdg.comment.

#include <filesystem>
#include <string>

namespace kvr {

// False when the file system does not take it; callers ignore that.
bool WriteFileCommentAttribute(const std::filesystem::path& path, const std::string& comment);
// Empty when the file has none or the file system has no such attributes.
std::string ReadFileCommentAttribute(const std::filesystem::path& path);

} // namespace kvr
