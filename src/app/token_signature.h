#pragma once
// Signing a made file with a key on a PKCS#11 token: the PIN is asked in the window when the
// URI gives none; the token is opened, logged in and signs on the worker, as zdc sign --key
// does with the same URI.

#include "base/result.h"

#include <QString>

#include <filesystem>
#include <string>

class QWidget;

namespace kvr {

class PassphraseService;

// The .minisig text of file, signed on the token uri names. The error says why the file
// stays unsigned ("no PIN was given", the token's refusal); the PIN never appears in it.
Result<std::string> SignatureTextOnToken(QWidget* owner, PassphraseService& ask,
                                         const QString& designName,
                                         const std::filesystem::path& file, const std::string& uri);

} // namespace kvr
