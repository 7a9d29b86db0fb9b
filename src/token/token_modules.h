#pragma once
// The PKCS#11 modules a key is looked for in (one named module, or those of the system's
// p11-kit configuration), and the token a URI names among their slots.

#include "token_uri.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
// Last (see there).
#include "pkcs11_api.h"

namespace kvr::token {

// Loaded and started modules, finalized and released together.
class TokenModules {
public:
    TokenModules() = default;
    TokenModules(const TokenModules&) = delete;
    TokenModules& operator=(const TokenModules&) = delete;
    ~TokenModules();

    // Refusals say whether the module is missing, does not load or does not start.
    static Result<std::unique_ptr<TokenModules>> LoadOne(const std::filesystem::path& path);
    static Result<std::unique_ptr<TokenModules>> LoadConfigured();

    const std::vector<CK_FUNCTION_LIST*>& List() const { return list_; }
    // "the PKCS#11 module PATH" or "the system's PKCS#11 modules", for messages.
    const std::string& Description() const { return description_; }

private:
    CK_FUNCTION_LIST** configured_ = nullptr;
    CK_FUNCTION_LIST* single_ = nullptr;
    std::vector<CK_FUNCTION_LIST*> list_;
    std::string description_;
};

struct FoundToken {
    CK_FUNCTION_LIST* module = nullptr;
    CK_SLOT_ID slot = 0;
    CK_TOKEN_INFO info{};
    std::string label;
};

// The set-up tokens present in the modules that the URI's module, slot and token attributes
// match.
std::vector<FoundToken> MatchingTokens(const TokenModules& modules, const TokenUri& uri);

} // namespace kvr::token
