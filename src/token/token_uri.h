#pragma once
// PKCS#11 URIs naming a key on a token (RFC 7512), read by p11-kit's parser. The URI may
// name the module, and give the PIN (pin-value) or a file holding it (pin-source).

#include "base/result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct p11_kit_uri;

namespace kvr::token {

// True for "pkcs11:..." (the scheme in any case): what zdc takes for a key on a token rather
// than a key file.
bool IsTokenUri(std::string_view text);

class TokenUri {
public:
    // InvalidArgument saying what is wrong; the URI itself is never repeated, as it may hold
    // the PIN.
    static Result<TokenUri> Parse(const std::string& text);
    TokenUri(TokenUri&&) noexcept;
    TokenUri& operator=(TokenUri&&) noexcept;
    ~TokenUri();

    p11_kit_uri* Raw() const { return uri_.get(); }
    std::optional<std::filesystem::path> ModulePath() const;
    // The token's label as the URI names it, for messages; empty when it names none.
    std::string TokenLabel() const;
    // The object's label (object=), empty when none.
    std::string ObjectLabel() const;
    bool GivesPin() const;
    // The PIN itself is in the URI (pin-value): such a URI is a secret of its own.
    bool HoldsPinValue() const;
    // The pin-source attribute as written, when the URI has one.
    std::optional<std::string> PinSource() const;
    // The file pin-source names, when it names one this machine can read: an input of the
    // signing, which no output may overwrite.
    std::optional<std::filesystem::path> PinSourceFile() const;
    // The PIN of pin-value, or the first line of the pin-source file. pin-source is a file
    // path, plain or as a file: URI; anything else (a program, a remote address) is refused.
    // nullopt when the URI gives no PIN.
    Result<std::optional<std::string>> Pin() const;

private:
    struct Free {
        void operator()(p11_kit_uri* uri) const;
    };
    explicit TokenUri(p11_kit_uri* uri) : uri_(uri) {}
    std::unique_ptr<p11_kit_uri, Free> uri_;
};

// A PKCS#11 fixed-size text field (labels), without the spaces that pad it.
std::string PaddedText(const unsigned char* text, std::size_t size);

// The path a pin-source names: "file:///p", "file:/p" or a plain path. InvalidArgument
// for any other scheme or a file: URI naming another host.
Result<std::filesystem::path> PinSourcePath(std::string_view source);

} // namespace kvr::token
