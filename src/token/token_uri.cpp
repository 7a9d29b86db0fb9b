/*
 * Reads PKCS#11 URIs with p11-kit and answers questions about them: the module path, the token and
 * object labels, and the PIN. Parse fills a p11_kit_uri owned by a unique_ptr whose deleter calls
 * p11_kit_uri_free, and every accessor reads that parsed object through Raw(). The PIN comes from
 * pin-value when present, otherwise from the file that pin-source names. PinSourcePath resolves
 * that name and accepts only local file paths. Refusals built here never include the URI text.
 */
#include "token_uri.h"

#include "dlfile/file_io.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sodium.h>
// Last: its compatibility macros rename common words (value, count).
#include <p11-kit/uri.h>

namespace kvr::token {

namespace fs = std::filesystem;

namespace {

Error Refused(const std::string& message) {
    return MakeError(ErrorCode::InvalidArgument, message);
}

// prefix must be given in lower case, since only text is folded. "PKCS11:" matches the prefix
// "pkcs11:", but a prefix containing capitals matches nothing.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Keys and PINs are a line; a larger file is not a PIN file.
constexpr std::uintmax_t kMaxPinFile = 4096;

} // namespace

std::string PaddedText(const unsigned char* text, std::size_t size) {
    std::size_t end = size;
    // Trailing spaces and nulls are both trimmed, while inner spaces are kept. An all-space field
    // gives an empty string.
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0'))
        --end;
    return std::string(reinterpret_cast<const char*>(text), end);
}

bool IsTokenUri(std::string_view text) {
    return StartsWithNoCase(text, "pkcs11:");
}

void TokenUri::Free::operator()(p11_kit_uri* uri) const {
    p11_kit_uri_free(uri);
}

TokenUri::TokenUri(TokenUri&&) noexcept = default;
TokenUri& TokenUri::operator=(TokenUri&&) noexcept = default;
TokenUri::~TokenUri() = default;

Result<TokenUri> TokenUri::Parse(const std::string& text) {
    // Wraps a fresh p11_kit_uri; a null pointer means p11-kit could not allocate one.
    TokenUri uri(p11_kit_uri_new());
    if (!uri.uri_)
        return MakeError(ErrorCode::OutOfMemory, "no memory to read the PKCS#11 URI");
    const int parsed = p11_kit_uri_parse(text.c_str(), P11_KIT_URI_FOR_ANY, uri.Raw());
    if (parsed != P11_KIT_URI_OK)
        return Refused(std::string("the PKCS#11 URI is not valid: ") + p11_kit_uri_message(parsed));
    // p11-kit matches nothing when an attribute is unknown to it: say so now.
    if (p11_kit_uri_any_unrecognized(uri.Raw()))
        return Refused("the PKCS#11 URI has an attribute p11-kit does not know: name the key "
                       "with token=, object=, id= or type= before '?', and give module-path=, "
                       "pin-source= or pin-value= after it");
    return uri;
}

std::optional<fs::path> TokenUri::ModulePath() const {
    const char* path = p11_kit_uri_get_module_path(Raw());
    if (path == nullptr || *path == '\0')
        return std::nullopt;
    return fs::path(path);
}

std::string TokenUri::TokenLabel() const {
    const CK_TOKEN_INFO* info = p11_kit_uri_get_token_info(Raw());
    return PaddedText(info->label, sizeof info->label);
}

std::string TokenUri::ObjectLabel() const {
    const CK_ATTRIBUTE* label = p11_kit_uri_get_attribute(Raw(), CKA_LABEL);
    if (label == nullptr || label->pValue == nullptr)
        return {};
    // Copied by its length, not up to a null, since attribute values carry no terminator.
    return std::string(static_cast<const char*>(label->pValue), label->ulValueLen);
}

bool TokenUri::GivesPin() const {
    return p11_kit_uri_get_pin_value(Raw()) != nullptr ||
           p11_kit_uri_get_pin_source(Raw()) != nullptr;
}

bool TokenUri::HoldsPinValue() const {
    // Narrower than GivesPin: a pin-source alone makes GivesPin true but leaves this false.
    return p11_kit_uri_get_pin_value(Raw()) != nullptr;
}

std::optional<std::string> TokenUri::PinSource() const {
    const char* source = p11_kit_uri_get_pin_source(Raw());
    if (source == nullptr)
        return std::nullopt;
    return std::string(source);
}

Result<fs::path> PinSourcePath(std::string_view source) {
    if (StartsWithNoCase(source, "file://")) {
        const std::string_view rest = source.substr(7);
        // Only the local host: "file:///p" or "file://localhost/p".
        if (rest.starts_with("/"))
            return fs::path(rest);
        if (StartsWithNoCase(rest, "localhost/"))
            return fs::path(rest.substr(9));
        return Refused("pin-source: a file: URI must name a file on this machine");
    }
    if (StartsWithNoCase(source, "file:"))
        return fs::path(source.substr(5));
    // A scheme before the first slash is not a path (a program, a remote address).
    const auto colon = source.find(':');
    if (colon != std::string_view::npos && source.find('/') > colon)
        return Refused("pin-source: only a file path or a file: URI can give the PIN");
    if (source.empty() || source.front() == '|')
        return Refused("pin-source: only a file path or a file: URI can give the PIN");
    return fs::path(source);
}

std::optional<fs::path> TokenUri::PinSourceFile() const {
    const auto source = PinSource();
    if (!source)
        return std::nullopt;
    auto path = PinSourcePath(*source);
    if (!path)
        return std::nullopt;
    return *path;
}

Result<std::optional<std::string>> TokenUri::Pin() const {
    // Within one URI, pin-value is used ahead of pin-source.
    if (const char* given = p11_kit_uri_get_pin_value(Raw()))
        return std::optional<std::string>(given);
    const char* source = p11_kit_uri_get_pin_source(Raw());
    if (source == nullptr)
        return std::optional<std::string>();
    auto path = PinSourcePath(source);
    if (!path)
        return path.error();
    std::error_code ec;
    // Checked before reading. A directory or a missing path is reported as no such file, and a
    // file over kMaxPinFile bytes is never read.
    if (!fs::is_regular_file(*path, ec))
        return Refused("pin-source: " + path->string() + ": no such file");
    if (fs::file_size(*path, ec) > kMaxPinFile)
        return Refused("pin-source: " + path->string() + ": too large for a PIN file");
    auto bytes = ReadWholeFile(*path);
    if (!bytes)
        return Refused("pin-source: " + bytes.error().message);
    // Only the first line counts. The buffer holding the whole file is wiped once the PIN has been
    // copied out.
    const auto end = std::find(bytes->begin(), bytes->end(), std::uint8_t{'\n'});
    std::string pin(bytes->begin(), end);
    sodium_memzero(bytes->data(), bytes->size());
    // A file "1234\r\n" is cut at '\n' to "1234\r", and the '\r' is removed here. An empty file
    // gives an empty PIN, not nullopt.
    if (!pin.empty() && pin.back() == '\r')
        pin.pop_back();
    return std::optional<std::string>(std::move(pin));
}

} // namespace kvr::token
