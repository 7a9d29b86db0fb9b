/*
 * Signs a file with a token key. It parses the URI and asks for the PIN in the window unless the
 * URI carries one. It then opens the key and signs on the worker through SignInBackground. The
 * typed text is overwritten with zeros once copied, and the PIN copy is overwritten after signing.
 * Errors come back with their message passed through VisibleText.
 */
#include "app/token_signature.h"

#include "app/signing_in_background.h"
#include "base/visible_text.h"
#include "token/token_key.h"
#include "token/token_uri.h"
#include "ui/dialog_services.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace kvr {

namespace fs = std::filesystem;

namespace {

// "PIN of the token key release on token plant:", with what the URI names.
QString PinPrompt(const token::TokenUri& uri) {
    QString prompt = u"PIN of the token key"_s;
    if (const std::string object = uri.ObjectLabel(); !object.empty())
        prompt += u' ' + QString::fromStdString(VisibleText(object));
    if (const std::string token = uri.TokenLabel(); !token.empty())
        prompt += u" on token "_s + QString::fromStdString(VisibleText(token));
    return prompt + u':';
}

} // namespace

Result<std::string> SignatureTextOnToken(QWidget* owner, PassphraseService& ask,
                                         const QString& designName, const fs::path& file,
                                         const std::string& uri) {
    auto parsed = token::TokenUri::Parse(uri);
    if (!parsed)
        return parsed.error();

    std::optional<std::string> pin;
    // A URI that gives its own PIN is never prompted for; pin then stays empty, and askPin returns
    // Cancelled if it is asked.
    if (!parsed->GivesPin()) {
        std::optional<QString> typed =
            ask.AskPassphrase(owner, u"Sign "_s + designName, PinPrompt(*parsed));
        if (!typed)
            return MakeError(ErrorCode::Cancelled, "no PIN was given");
        pin = typed->toStdString();
        // Overwrites the typed text in place once it has been copied into pin.
        typed->fill(u'\0');
    }
    token::TokenKeyRequest request;
    request.uri = uri;
    // The callback captures pin by reference, so it must only be called before this function
    // returns.
    request.askPin = [&pin](const std::string&) -> Result<std::string> {
        if (!pin)
            return MakeError(ErrorCode::Cancelled, "no PIN was given");
        return *pin;
    };
    Result<std::string> text = SignInBackground(
        owner, designName, file, [&]() -> Result<std::unique_ptr<signing::Signer>> {
            auto key = token::TokenKey::Open(request);
            if (!key)
                return key.error();
            return std::unique_ptr<signing::Signer>(std::move(*key));
        });
    if (pin)
        std::fill(pin->begin(), pin->end(), '\0');
    // The error code is kept, and the message is rebuilt through VisibleText.
    if (!text)
        return MakeError(text.error().code, VisibleText(text.error().message));
    return text;
}

} // namespace kvr
