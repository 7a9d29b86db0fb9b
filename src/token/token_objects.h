#pragma once
// Reading the objects of a token's session: attributes, searches, and what Ed25519 keys
// look like in PKCS#11 (CKK_EC_EDWARDS on the edwards25519 curve).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
// Last (see there).
#include "pkcs11_api.h"

namespace kvr::token {

// An attribute's bytes; nullopt when the object does not have it or keeps it secret.
std::optional<std::vector<std::uint8_t>> Attribute(CK_FUNCTION_LIST* module,
                                                   CK_SESSION_HANDLE session,
                                                   CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type);
std::optional<CK_ULONG> NumberAttribute(CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session,
                                        CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type);

// The objects matching pattern (at most a few dozen: more is already an answer). where
// names the token in a refusal.
Result<std::vector<CK_OBJECT_HANDLE>> FindObjects(CK_FUNCTION_LIST* module,
                                                  CK_SESSION_HANDLE session,
                                                  std::vector<CK_ATTRIBUTE> pattern,
                                                  const std::string& where);

// Ed25519 in CKA_EC_PARAMS: the curve's OID (1.3.101.112) or its name as a printable string.
bool IsEd25519Curve(const std::vector<std::uint8_t>& curve);

// CKA_EC_POINT of an Ed25519 key: the 32 bytes, bare or as a DER octet string.
std::optional<std::array<std::uint8_t, 32>> Ed25519Point(const std::vector<std::uint8_t>& point);

// "an RSA key", "an ECDSA key", ... for a refusal of a key that is not Ed25519.
std::string KeyTypeName(CK_ULONG type);

std::string HexText(const std::vector<std::uint8_t>& bytes);

} // namespace kvr::token
