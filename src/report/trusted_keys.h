#pragma once
// The user's trusted public keys: the .pub files of one folder of the user's configuration,
// against which the designer checks the signature of a file it opens. Kept where zdc can
// find them too.

#include "base/result.h"
#include "report/signature_check.h"
#include "signing/minisign_keys.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvr {

// $XDG_CONFIG_HOME/korvadovava-rozodaze, or ~/.config/korvadovava-rozodaze. Not created.
std::filesystem::path DesignerConfigFolder();
// configFolder/trusted-keys.
std::filesystem::path TrustedKeysFolder(const std::filesystem::path& configFolder);

// One .pub file of the folder: its key, or why it cannot be used.
struct TrustedKeyFile {
    std::filesystem::path file;
    std::optional<signing::PublicKey> key;
    std::string problem;
};

// The folder's .pub files by name; none when the folder does not exist.
std::vector<TrustedKeyFile> ListTrustedKeyFiles(const std::filesystem::path& folder);
// The usable keys of the list, for CheckFileSignature.
std::vector<TrustedKey> UsableTrustedKeys(const std::vector<TrustedKeyFile>& files);

// Copies the public key file source into folder (created when missing) under its own name,
// written atomically. BadInput naming source when it is not a minisign public key;
// InvalidArgument when the folder already holds another key under that name. Adding a key
// the folder holds under the same name again changes nothing. Returns the copy's path.
Result<std::filesystem::path> AddTrustedKeyFile(const std::filesystem::path& folder,
                                                const std::filesystem::path& source);

// Deletes the file of that name from folder; NotFound when it is not there.
Result<void> RemoveTrustedKeyFile(const std::filesystem::path& folder, const std::string& fileName);

} // namespace kvr
