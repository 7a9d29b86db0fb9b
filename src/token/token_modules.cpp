/*
 * Loads PKCS#11 modules through p11-kit, either one module by path or every module of the system
 * configuration, and keeps them started until the TokenModules object is destroyed. Both loaders
 * fill list_, so MatchingTokens walks one flat list of function tables whatever their source. It
 * filters module, slot and token information against the URI in that order. Each FoundToken holds
 * a raw function-table pointer into these modules, so the TokenModules object must outlive the
 * tokens taken from it.
 */
#include "token_modules.h"

// Last (see there).
#include "pkcs11_api.h"

namespace kvr::token {

namespace fs = std::filesystem;

namespace {

// Prefixed with ": " so a refusal can append it directly; empty when p11-kit has no message,
// leaving the refusal ending at its own text.
std::string LastMessage() {
    const char* why = p11_kit_message();
    return why != nullptr && *why != '\0' ? ": " + std::string(why) : std::string();
}

} // namespace

// Finalizes before releasing. LoadOne sets only single_ and LoadConfigured only configured_, so at
// most one branch runs.
TokenModules::~TokenModules() {
    if (configured_ != nullptr)
        p11_kit_modules_finalize_and_release(configured_);
    if (single_ != nullptr) {
        p11_kit_module_finalize(single_);
        p11_kit_module_release(single_);
    }
}

Result<std::unique_ptr<TokenModules>> TokenModules::LoadOne(const fs::path& path) {
    const std::string where = "the PKCS#11 module " + path.string();
    std::error_code ec;
    // Only an absolute path is checked beforehand, to tell a missing file from one that fails to
    // load; any other name goes to p11-kit as given. A failed check (ec set) counts as missing.
    if (path.is_absolute() && !fs::exists(path, ec))
        return Refused(where + " is missing (no such file)");
    auto modules = std::make_unique<TokenModules>();
    modules->single_ = p11_kit_module_load(path.c_str(), 0);
    if (modules->single_ == nullptr)
        return Refused(where + " cannot be loaded" + LastMessage());
    const CK_RV rv = p11_kit_module_initialize(modules->single_);
    if (rv != CKR_OK) {
        // Released without finalizing, since initialization failed, and single_ is cleared so the
        // discarded object's destructor does not finalize it either.
        p11_kit_module_release(modules->single_);
        modules->single_ = nullptr;
        return Refused(where + " does not start: " + Reason(rv));
    }
    modules->list_.push_back(modules->single_);
    modules->description_ = where;
    return modules;
}

Result<std::unique_ptr<TokenModules>> TokenModules::LoadConfigured() {
    auto modules = std::make_unique<TokenModules>();
    modules->configured_ = p11_kit_modules_load_and_initialize(0);
    if (modules->configured_ == nullptr)
        return Refused("the system's PKCS#11 modules (p11-kit configuration) cannot be loaded" +
                       LastMessage());
    // The array p11-kit returns ends with a null entry.
    for (CK_FUNCTION_LIST** m = modules->configured_; *m != nullptr; ++m)
        modules->list_.push_back(*m);
    // A configuration listing no modules still loads; it is refused here, with the ways to name a
    // module instead.
    if (modules->list_.empty())
        return Refused("no PKCS#11 module is configured on this system; give "
                       "--pkcs11-module PATH or module-path= in the URI");
    modules->description_ = "the system's PKCS#11 modules";
    return modules;
}

std::vector<FoundToken> MatchingTokens(const TokenModules& modules, const TokenUri& uri) {
    std::vector<FoundToken> found;
    for (CK_FUNCTION_LIST* module : modules.List()) {
        CK_INFO moduleInfo{};
        if (module->C_GetInfo(&moduleInfo) != CKR_OK ||
            !p11_kit_uri_match_module_info(uri.Raw(), &moduleInfo))
            continue;
        CK_ULONG slotCount = 0;
        // The first call asks only for the count of slots with a token present. A module failing
        // either call is skipped, not refused.
        if (module->C_GetSlotList(CK_TRUE, nullptr, &slotCount) != CKR_OK)
            continue;
        std::vector<CK_SLOT_ID> slots(slotCount);
        if (slotCount == 0 || module->C_GetSlotList(CK_TRUE, slots.data(), &slotCount) != CKR_OK)
            continue;
        // The second call may report fewer slots than the first; the list is cut to what it
        // filled.
        slots.resize(slotCount);
        for (CK_SLOT_ID slot : slots) {
            CK_SLOT_INFO slotInfo{};
            if (module->C_GetSlotInfo(slot, &slotInfo) != CKR_OK ||
                !p11_kit_uri_match_slot_info(uri.Raw(), &slotInfo))
                continue;
            FoundToken token;
            token.module = module;
            token.slot = slot;
            // A slot's token not yet set up (a software token's free slot) holds no key.
            if (module->C_GetTokenInfo(slot, &token.info) != CKR_OK ||
                (token.info.flags & CKF_TOKEN_INITIALIZED) == 0 ||
                !p11_kit_uri_match_token_info(uri.Raw(), &token.info))
                continue;
            // For example, a label field holding "mytoken" followed by spaces becomes "mytoken".
            token.label = PaddedText(token.info.label, sizeof token.info.label);
            found.push_back(token);
        }
    }
    return found;
}

} // namespace kvr::token
