/*
 * Reads the objects of an open PKCS#11 session and recognises Ed25519 keys by their attributes.
 * Attribute fetches raw bytes with the two-call size-then-value query, and NumberAttribute reads
 * those bytes as a CK_ULONG. FindObjects runs a bounded search and always closes it.
 * IsEd25519Curve and Ed25519Point test the bytes of CKA_EC_PARAMS and CKA_EC_POINT, while
 * KeyTypeName and HexText turn values into text for refusals and messages.
 */
#include "token_objects.h"

#include <algorithm>
#include <cstdio>
// Last (see there).
#include "pkcs11_api.h"

namespace kvr::token {

namespace {

// CKK_EC_MONTGOMERY, which p11-kit's header does not name yet.
constexpr CK_ULONG kKeyTypeMontgomery = 0x41;

// A search stops here: a URI naming this many keys names none.
constexpr std::size_t kMostObjects = 64;

} // namespace

std::optional<std::vector<std::uint8_t>> Attribute(CK_FUNCTION_LIST* module,
                                                   CK_SESSION_HANDLE session,
                                                   CK_OBJECT_HANDLE object,
                                                   CK_ATTRIBUTE_TYPE type) {
    // The first call, with a null buffer, only fills ulValueLen. CK_UNAVAILABLE_INFORMATION there
    // means the object lacks the attribute or will not reveal it.
    CK_ATTRIBUTE query{type, nullptr, 0};
    if (module->C_GetAttributeValue(session, object, &query, 1) != CKR_OK ||
        query.ulValueLen == CK_UNAVAILABLE_INFORMATION)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(query.ulValueLen);
    query.pValue = bytes.data();
    if (module->C_GetAttributeValue(session, object, &query, 1) != CKR_OK ||
        query.ulValueLen == CK_UNAVAILABLE_INFORMATION)
        return std::nullopt;
    // The second call may report a shorter length than the first; the bytes past it are dropped.
    bytes.resize(query.ulValueLen);
    return bytes;
}

std::optional<CK_ULONG> NumberAttribute(CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session,
                                        CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) {
    const auto bytes = Attribute(module, session, object, type);
    // Only an attribute exactly the width of CK_ULONG is taken. Its bytes are copied in host
    // order, as the module returns them.
    if (!bytes || bytes->size() != sizeof(CK_ULONG))
        return std::nullopt;
    CK_ULONG number = 0;
    std::copy(bytes->begin(), bytes->end(), reinterpret_cast<std::uint8_t*>(&number));
    return number;
}

Result<std::vector<CK_OBJECT_HANDLE>> FindObjects(CK_FUNCTION_LIST* module,
                                                  CK_SESSION_HANDLE session,
                                                  std::vector<CK_ATTRIBUTE> pattern,
                                                  const std::string& where) {
    CK_RV rv = module->C_FindObjectsInit(session, pattern.data(), pattern.size());
    if (rv != CKR_OK)
        return Refused(where + ": cannot search its keys: " + Reason(rv));
    std::vector<CK_OBJECT_HANDLE> objects;
    CK_OBJECT_HANDLE batch[16];
    CK_ULONG got = 0;
    // The loop stops on an error, on an empty batch, or once kMostObjects handles are held. The
    // limit is checked before each batch of up to 16 is added.
    while ((rv = module->C_FindObjects(session, batch, 16, &got)) == CKR_OK && got > 0 &&
           objects.size() < kMostObjects)
        objects.insert(objects.end(), batch, batch + got);
    // Runs on every path once Init succeeded, so the session can start another search; a loop
    // error is reported only after it.
    module->C_FindObjectsFinal(session);
    if (rv != CKR_OK)
        return Refused(where + ": cannot search its keys: " + Reason(rv));
    return objects;
}

bool IsEd25519Curve(const std::vector<std::uint8_t>& curve) {
    // The DER bytes of the OID the header names, compared byte for byte with CKA_EC_PARAMS.
    static const std::vector<std::uint8_t> kOid = {0x06, 0x03, 0x2B, 0x65, 0x70};
    static const std::string kName = "edwards25519";
    // The name form is tag 0x13 (printable string), a length byte of 12, then the 12 characters:
    // 14 bytes in all.
    std::vector<std::uint8_t> named = {0x13, static_cast<std::uint8_t>(kName.size())};
    named.insert(named.end(), kName.begin(), kName.end());
    return curve == kOid || curve == named;
}

std::optional<std::array<std::uint8_t, 32>> Ed25519Point(const std::vector<std::uint8_t>& point) {
    std::array<std::uint8_t, 32> key{};
    if (point.size() == 32) {
        std::copy(point.begin(), point.end(), key.begin());
        return key;
    }
    // 34 bytes means a two-byte octet-string header, whose length byte 0x20 is 32, then the key.
    // Any other length or header is refused.
    if (point.size() == 34 && point[0] == 0x04 && point[1] == 0x20) {
        std::copy(point.begin() + 2, point.end(), key.begin());
        return key;
    }
    return std::nullopt;
}

std::string KeyTypeName(CK_ULONG type) {
    switch (type) {
    case CKK_RSA:
        return "an RSA key";
    case CKK_EC:
        return "an ECDSA key";
    case CKK_DSA:
        return "a DSA key";
    case kKeyTypeMontgomery:
        return "an X25519/X448 key, which cannot sign";
    default:
        char text[32];
        // Unknown types print in upper-case hex: type 0x1F gives "key type 0x1F".
        std::snprintf(text, sizeof text, "key type 0x%lX", static_cast<unsigned long>(type));
        return text;
    }
}

std::string HexText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (std::uint8_t b : bytes) {
        // Two lower-case digits per byte: {0x0a, 0xff} gives "0aff". pair has room for the
        // terminating null that snprintf writes.
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

} // namespace kvr::token
