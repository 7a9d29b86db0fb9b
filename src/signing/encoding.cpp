/*
 * Text helpers for minisign files, built on libsodium: base64 in the original alphabet with
 * padding, a UTF-8 check for comments and a line splitter.
 */
#include "encoding.h"

#include <sodium.h>

namespace kvr::signing {

bool SodiumReady() {
    // The function-local static runs sodium_init once, and C++ makes that initialization
    // thread-safe; sodium_init returns -1 only on failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string ToBase64(ByteView bytes) {
    // The length macro counts a terminating zero. Example: 42 bytes give 56 characters plus the
    // zero, and the resize below drops that zero.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1); // the terminating zero
    return text;
}

std::optional<Bytes> FromBase64(std::string_view text, std::size_t size) {
    Bytes out(size + 1); // one spare byte tells a longer text from an exact one
    std::size_t length = 0;
    const char* end = nullptr;
    // The text is refused when decoding fails, when parsing stops before the end of text (no
    // characters are ignored), or when the decoded length is not exactly size.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length != size)
        return std::nullopt;
    out.resize(size);
    return out;
}

bool IsPrintableComment(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p++;
        // Printable ASCII and tab pass; the other C0 controls and DEL fail.
        if (c == '\t' || (c >= 0x20 && c <= 0x7e))
            continue;
        if (c < 0x20 || c == 0x7f)
            return false;
        std::size_t need = 0;
        // The lead byte sets how many continuation bytes follow; 0x80–0xc1 and 0xf5 upward are
        // refused as leads.
        if (c >= 0xc2 && c <= 0xdf)
            need = 1;
        else if (c >= 0xe0 && c <= 0xef)
            need = 2;
        else if (c >= 0xf0 && c <= 0xf4)
            need = 3;
        else
            return false;
        if (static_cast<std::size_t>(end - p) < need)
            return false;
        for (std::size_t i = 0; i < need; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;
        // Overlong forms, surrogates and code points above U+10FFFF.
        if ((c == 0xe0 && p[0] < 0xa0) || (c == 0xed && p[0] > 0x9f) ||
            (c == 0xf0 && p[0] < 0x90) || (c == 0xf4 && p[0] > 0x8f))
            return false;
        std::uint32_t cp = c & (need == 1 ? 0x1f : need == 2 ? 0x0f : 0x07);
        for (std::size_t i = 0; i < need; ++i)
            cp = (cp << 6) | (p[i] & 0x3f);
        // cp is rebuilt from the payload bits. Example: C2 80 gives U+0080, a C1 control, so it is
        // refused.
        if (cp >= 0x7f && cp <= 0x9f) // C1 controls
            return false;
        p += need;
    }
    return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A trailing \r is dropped, so CRLF files split the same way as LF files.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // A final newline leaves text empty and ends the loop without an empty last line; "a\n\nb"
        // gives "a", "", "b".
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

} // namespace kvr::signing
