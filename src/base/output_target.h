#pragma once
// The files a command writes, checked before any work: a command never writes over what
// it reads, never opens a device, a FIFO or a socket for writing (it could hang or feed
// another program), and writes through a symbolic link to its target, so that the link
// stays a link, as editors save.

#include "base/result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kvr {

// A file the command reads, and what it is to the user ("the design file", "the O/S file").
struct CommandInput {
    std::filesystem::path path;
    std::string role;
};

// Where a write to path lands: symbolic links followed, to the end of the chain (a link
// to a file not yet there lands on that new file). path itself when it is no link.
// InvalidArgument for a loop of links.
Result<std::filesystem::path> WriteTarget(const std::filesystem::path& path);

// Whether a and b name one file: the same device and inode once links are followed, or,
// for files not there yet, the same folder and name. Never by the text of the paths.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// SameFile for the names themselves: two links to one file are two entries.
bool SameEntry(const std::filesystem::path& a, const std::filesystem::path& b);

// Checks output before any work. InvalidArgument, naming the output, when it is a folder,
// a device, a FIFO or a socket, or the same file as one of inputs (the message names that
// input's role). Returns WriteTarget(output). Nothing is opened.
Result<std::filesystem::path> CheckOutputFile(const std::filesystem::path& output,
                                              const std::vector<CommandInput>& inputs = {});

} // namespace kvr
