#pragma once
// Where a secret key's passphrase comes from: the terminal, or for pipelines a file or an
// environment variable. The passphrase is never printed.

#include "base/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kvr::cli {

struct PassphraseSource {
    std::optional<std::filesystem::path> file; // its first line
    std::optional<std::string> envVar;         // the variable's value
    // How messages name the secret and its options: a token's PIN is read the same way.
    std::string what = "passphrase";
    std::string fileOption = "--passphrase-file";
    std::string envOption = "--passphrase-env";

    bool Given() const { return file || envVar; }
    // A token's PIN: --pin-file or --pin-env.
    static PassphraseSource ForPin();
};

// Where ObtainPassphrase takes it from, for a verbose step: "from the file F", "from $V" or
// "from the terminal".
std::string PassphraseSourceText(const PassphraseSource& source);

// The passphrase. On the terminal (/dev/tty, without echo) it is asked with prompt, and a
// second time when confirm is set. InvalidArgument, saying what to do, when both a file
// and a variable are named, the variable is unset, the file cannot be read, the
// passphrase is empty, the two entries differ, or there is no terminal to ask on.
Result<std::string> ObtainPassphrase(const PassphraseSource& source, const std::string& prompt,
                                     bool confirm);

} // namespace kvr::cli
