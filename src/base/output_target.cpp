/*
 * Works out, before a command writes, where a write would land and whether it may land there.
 * WriteTarget follows a chain of symbolic links with lstat and readlink. IdentityOf reduces a path
 * to a device and inode, or, for a file not yet there, to its folder's device and inode plus the
 * name. SameFile, SameEntry and CheckOutputFile compare those identities. CheckOutputFile refuses
 * a non-regular target before it compares the output with each input.
 */
#include "base/output_target.h"

#include "base/regular_file.h"
#include "base/visible_text.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kvr {

namespace fs = std::filesystem;

namespace {

// As the system allows in one path walk.
constexpr int kMaxLinks = 40;

std::string Shown(const fs::path& path) {
    return QuotedValue(path.string());
}

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // empty when the file itself exists; else its name in the folder
    bool known = false;
    // Both sides must be known, so a path whose stat fails for a reason other than ENOENT equals
    // nothing, not even itself. An existing file has an empty name, so it never equals a file not
    // yet there.
    bool operator==(const Identity& o) const {
        return known && o.known && device == o.device && inode == o.inode && name == o.name;
    }
};

Identity IdentityOf(const fs::path& path, bool followLinks = true) {
    struct stat st {};
    Identity id;
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0) {
        id = {st.st_dev, st.st_ino, {}, true};
        return id;
    }
    if (errno != ENOENT)
        return id;
    // Not there yet: the folder it would go into, and the name in it.
    auto target = WriteTarget(path);
    if (!target)
        return id;
    // A bare name such as out.bin has no parent, so its folder is the current one.
    const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
    if (::stat(folder.c_str(), &st) != 0)
        return id;
    return {st.st_dev, st.st_ino, target->filename().string(), true};
}

} // namespace

Result<fs::path> WriteTarget(const fs::path& path) {
    fs::path current = path;
    // The loop runs kMaxLinks + 1 passes, so a chain of 40 links resolves, with the last pass
    // finding the file. A longer chain or a loop falls through to the error.
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        // Some file systems report a link's size as 0, and 4096 bytes are allowed then.
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0)
            return current; // gone meanwhile: the write will say what it finds
        link.resize(static_cast<std::size_t>(n));
        const fs::path next(link);
        // A relative link is taken from the link's own folder: out/a.bin pointing to b.bin
        // continues at out/b.bin.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return MakeError(ErrorCode::InvalidArgument,
                     Shown(path) + " is a symbolic link that never ends in a file (a loop)");
}

bool SameFile(const fs::path& a, const fs::path& b) {
    return IdentityOf(a) == IdentityOf(b);
}

bool SameEntry(const fs::path& a, const fs::path& b) {
    return IdentityOf(a, false) == IdentityOf(b, false);
}

Result<fs::path> CheckOutputFile(const fs::path& output, const std::vector<CommandInput>& inputs) {
    if (output.empty())
        return MakeError(ErrorCode::InvalidArgument, "no output file named");
    auto target = WriteTarget(output);
    if (!target)
        return target.error();
    struct stat st {};
    // A failed stat means nothing is there yet, which is allowed. Only an existing file that is
    // not regular is refused.
    if (::stat(target->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::string what = Shown(output) + " is " + FileKindOf(st.st_mode);
        what += S_ISDIR(st.st_mode) ? "; give the path of a file"
                                    : ", not a regular file; nothing was written";
        return MakeError(ErrorCode::InvalidArgument, what);
    }
    // IdentityOf follows links, so an output that is a link to one of the inputs is caught too.
    const Identity out = IdentityOf(output);
    for (const CommandInput& input : inputs)
        if (!input.path.empty() && out == IdentityOf(input.path))
            return MakeError(ErrorCode::InvalidArgument,
                             "the output " + Shown(output) + " is the same file as " + input.role +
                                 " " + Shown(input.path) +
                                 "; a command never writes over what it reads, so nothing "
                                 "was written");
    return target;
}

} // namespace kvr
