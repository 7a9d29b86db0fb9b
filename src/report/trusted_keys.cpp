/*
 * Manages the user's folder of trusted public key files. It lists the folder's .pub files, each
 * with its parsed key or the reason it failed, picks out the usable keys for signature checks,
 * adds a checked copy of a key file and removes one by name. Adding reads and parses the source
 * before anything is written, and the bytes written are the ones that were parsed.
 */
#include "trusted_keys.h"

#include "base/config_home.h"
#include "base/visible_text.h"
#include "dlfile/file_io.h"
#include "report/key_files.h"

#include <algorithm>
#include <system_error>

namespace kvr {

namespace fs = std::filesystem;

fs::path DesignerConfigFolder() {
    return UserConfigHome() / "korvadovava-rozodaze";
}

fs::path TrustedKeysFolder(const fs::path& configFolder) {
    return configFolder / "trusted-keys";
}

std::vector<TrustedKeyFile> ListTrustedKeyFiles(const fs::path& folder) {
    std::vector<TrustedKeyFile> files;
    std::error_code ec;
    // A missing or unreadable folder sets ec and the loop never runs, giving an empty list; an
    // error while iterating ends the list early.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".pub")
            continue;
        // A file that fails to parse is still listed, with its message in problem.
        TrustedKeyFile entry{it->path(), std::nullopt, {}};
        if (auto key = LoadPublicKey(it->path()))
            entry.key = *key;
        else
            entry.problem = key.error().message;
        files.push_back(std::move(entry));
    }
    // Files are sorted by file name alone, because directory order is unspecified.
    std::sort(files.begin(), files.end(), [](const TrustedKeyFile& a, const TrustedKeyFile& b) {
        return a.file.filename() < b.file.filename();
    });
    return files;
}

std::vector<TrustedKey> UsableTrustedKeys(const std::vector<TrustedKeyFile>& files) {
    std::vector<TrustedKey> keys;
    for (const TrustedKeyFile& file : files)
        if (file.key)
            keys.push_back({file.file, *file.key});
    return keys;
}

Result<fs::path> AddTrustedKeyFile(const fs::path& folder, const fs::path& source) {
    const std::string shown = ShortVisibleText(source.string());
    // Each error names the file and says what it holds instead of a public key.
    auto text = ReadSmallTextFile(source);
    // Any read failure, NotFound included, becomes BadInput carrying the reader's message.
    if (!text)
        return MakeError(ErrorCode::BadInput, text.error().message);
    auto key = signing::ParsePublicKey(*text, shown);
    if (!key)
        return key.error();
    // Only the file name of source is kept, so the copy lands directly in folder.
    const fs::path copy = folder / source.filename();
    // This is checked after parsing, so a valid key whose name lacks .pub is refused, since
    // ListTrustedKeyFiles would not see it.
    if (copy.extension() != ".pub")
        return MakeError(ErrorCode::BadInput,
                         shown + ": a trusted key file's name must end in .pub");
    std::error_code ec;
    if (fs::exists(copy, ec)) {
        auto held = LoadPublicKey(copy);
        // The same name, id and key return the existing path without writing anything, so adding
        // the same key twice changes nothing.
        if (held && held->id == key->id && held->key == key->key)
            return copy;
        return MakeError(ErrorCode::InvalidArgument,
                         "the trusted keys already hold another key named " +
                             ShortVisibleText(copy.filename().string()) + "; remove it first");
    }
    fs::create_directories(folder, ec);
    if (ec)
        return MakeError(ErrorCode::WriteFailed,
                         ShortVisibleText(folder.string()) + ": " + ec.message());
    // The key as read, not the file again: what was checked is what is kept.
    auto written = WriteFileBytes(
        copy, ByteView(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
    if (!written)
        return written.error();
    return copy;
}

Result<void> RemoveTrustedKeyFile(const fs::path& folder, const std::string& fileName) {
    // filename() drops any directories from fileName, so "../x.pub" removes folder/x.pub.
    const fs::path file = folder / fs::path(fileName).filename();
    std::error_code ec;
    // remove returns false both when the file is missing (ec clear) and when removal fails (ec
    // set); these give NotFound and WriteFailed respectively.
    if (!fs::remove(file, ec)) {
        if (ec)
            return MakeError(ErrorCode::WriteFailed,
                             ShortVisibleText(file.string()) + ": " + ec.message());
        return MakeError(ErrorCode::NotFound, ShortVisibleText(file.string()) + ": not found");
    }
    return {};
}

} // namespace kvr
