#pragma once
// Signing a made file in the progress window: opening the key (deriving it from its
// passphrase, or logging in to a token) and reading the file run on the worker.

#include "base/result.h"
#include "signing/signer.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace kvr {

// Opens the key on the worker; the error says why it cannot sign.
using SignerOpener = std::function<Result<std::unique_ptr<signing::Signer>>()>;

// The .minisig text of file, as zdc sign writes it, signed with the key open gives.
Result<std::string> SignInBackground(QWidget* owner, const QString& designName,
                                     const std::filesystem::path& file, const SignerOpener& open);

} // namespace kvr
