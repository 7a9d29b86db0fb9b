#include "token_key.h"

#include "token_uri.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sodium.h>
#include <vector>
// Last: its compatibility macros rename common words (value, count).
#include <p11-kit/p11-kit.h>
#include <p11-kit/uri.h>

namespace kvr::token {

namespace fs = std::filesystem;

namespace {

Error Refused(const std::string& message) {
    return MakeError(ErrorCode::InvalidArgument, message);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Reason(CK_RV rv) {
    return std::string(p11_kit_strerror(rv));
}

// The modules searched for the token, finalized and released together.
class Modules {
public:
    Modules() = default;
    Modules(const Modules&) = delete;
    Modules& operator=(const Modules&) = delete;
    ~Modules() {
        if (configured_ != nullptr)
            p11_kit_modules_finalize_and_release(configured_);
        if (single_ != nullptr) {
            p11_kit_module_finalize(single_);
            p11_kit_module_release(single_);
        }
    }

    static Result<std::unique_ptr<Modules>> LoadOne(const fs::path& path) {
        const std::string where = "the PKCS#11 module " + path.string();
        std::error_code ec;
        if (path.is_absolute() && !fs::exists(path, ec))
            return Refused(where + " is missing (no such file)");
        auto modules = std::make_unique<Modules>();
        modules->single_ = p11_kit_module_load(path.c_str(), 0);
        if (modules->single_ == nullptr) {
            const char* why = p11_kit_message();
            return Refused(where + " cannot be loaded" +
                           (why != nullptr && *why != '\0' ? ": " + std::string(why) : ""));
        }
        const CK_RV rv = p11_kit_module_initialize(modules->single_);
        if (rv != CKR_OK) {
            p11_kit_module_release(modules->single_);
            modules->single_ = nullptr;
            return Refused(where + " does not start: " + Reason(rv));
        }
        modules->list_.push_back(modules->single_);
        modules->description_ = where;
        return modules;
    }

    static Result<std::unique_ptr<Modules>> LoadConfigured() {
        auto modules = std::make_unique<Modules>();
        modules->configured_ = p11_kit_modules_load_and_initialize(0);
        if (modules->configured_ == nullptr) {
            const char* why = p11_kit_message();
            return Refused("the system's PKCS#11 modules (p11-kit configuration) cannot be "
                           "loaded" +
                           (why != nullptr && *why != '\0' ? ": " + std::string(why) : ""));
        }
        for (CK_FUNCTION_LIST** m = modules->configured_; *m != nullptr; ++m)
            modules->list_.push_back(*m);
        if (modules->list_.empty())
            return Refused("no PKCS#11 module is configured on this system; give "
                           "--pkcs11-module PATH or module-path= in the URI");
        modules->description_ = "the system's PKCS#11 modules";
        return modules;
    }

    const std::vector<CK_FUNCTION_LIST*>& List() const { return list_; }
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

std::vector<FoundToken> MatchingTokens(const Modules& modules, const TokenUri& uri) {
    std::vector<FoundToken> found;
    for (CK_FUNCTION_LIST* module : modules.List()) {
        CK_INFO moduleInfo{};
        if (module->C_GetInfo(&moduleInfo) != CKR_OK ||
            !p11_kit_uri_match_module_info(uri.Raw(), &moduleInfo))
            continue;
        CK_ULONG slotCount = 0;
        if (module->C_GetSlotList(CK_TRUE, nullptr, &slotCount) != CKR_OK)
            continue;
        std::vector<CK_SLOT_ID> slots(slotCount);
        if (slotCount == 0 || module->C_GetSlotList(CK_TRUE, slots.data(), &slotCount) != CKR_OK)
            continue;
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
            token.label = PaddedText(token.info.label, sizeof token.info.label);
            found.push_back(token);
        }
    }
    return found;
}

// An attribute's bytes; nullopt when the object does not have it or keeps it secret.
std::optional<std::vector<std::uint8_t>> Attribute(CK_FUNCTION_LIST* module,
                                                   CK_SESSION_HANDLE session,
                                                   CK_OBJECT_HANDLE object,
                                                   CK_ATTRIBUTE_TYPE type) {
    CK_ATTRIBUTE query{type, nullptr, 0};
    if (module->C_GetAttributeValue(session, object, &query, 1) != CKR_OK ||
        query.ulValueLen == CK_UNAVAILABLE_INFORMATION)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(query.ulValueLen);
    query.pValue = bytes.data();
    if (module->C_GetAttributeValue(session, object, &query, 1) != CKR_OK ||
        query.ulValueLen == CK_UNAVAILABLE_INFORMATION)
        return std::nullopt;
    bytes.resize(query.ulValueLen);
    return bytes;
}

std::optional<CK_ULONG> NumberAttribute(CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session,
                                        CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type) {
    const auto bytes = Attribute(module, session, object, type);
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
    // A key file names one key: more than a few matches is already an answer.
    while ((rv = module->C_FindObjects(session, batch, 16, &got)) == CKR_OK && got > 0 &&
           objects.size() < 64)
        objects.insert(objects.end(), batch, batch + got);
    module->C_FindObjectsFinal(session);
    if (rv != CKR_OK)
        return Refused(where + ": cannot search its keys: " + Reason(rv));
    return objects;
}

// Ed25519 in CKA_EC_PARAMS: the curve's OID (1.3.101.112) or its name as a printable string.
bool IsEd25519Curve(const std::vector<std::uint8_t>& curve) {
    static const std::vector<std::uint8_t> kOid = {0x06, 0x03, 0x2B, 0x65, 0x70};
    static const std::string kName = "edwards25519";
    std::vector<std::uint8_t> named = {0x13, static_cast<std::uint8_t>(kName.size())};
    named.insert(named.end(), kName.begin(), kName.end());
    return curve == kOid || curve == named;
}

// CKA_EC_POINT of an Ed25519 key: the 32 bytes, bare or as a DER octet string.
std::optional<std::array<std::uint8_t, 32>> Ed25519Point(const std::vector<std::uint8_t>& point) {
    std::array<std::uint8_t, 32> key{};
    if (point.size() == 32) {
        std::copy(point.begin(), point.end(), key.begin());
        return key;
    }
    if (point.size() == 34 && point[0] == 0x04 && point[1] == 0x20) {
        std::copy(point.begin() + 2, point.end(), key.begin());
        return key;
    }
    return std::nullopt;
}

// CKK_EC_MONTGOMERY, which p11-kit's header does not name yet.
constexpr CK_ULONG kKeyTypeMontgomery = 0x41;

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
        std::snprintf(text, sizeof text, "key type 0x%lX", static_cast<unsigned long>(type));
        return text;
    }
}

std::string HexText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// What the URI names of the object, for messages: its label and id.
std::string ObjectSelector(const TokenUri& uri) {
    std::string text;
    if (!uri.ObjectLabel().empty())
        text = "object=" + uri.ObjectLabel();
    const CK_ATTRIBUTE* id = p11_kit_uri_get_attribute(uri.Raw(), CKA_ID);
    if (id != nullptr && id->pValue != nullptr) {
        const auto* bytes = static_cast<const std::uint8_t*>(id->pValue);
        text += (text.empty() ? "" : ", ") + std::string("id=") +
                HexText(std::vector<std::uint8_t>(bytes, bytes + id->ulValueLen));
    }
    return text.empty() ? "the URI" : text;
}

} // namespace

struct TokenKey::State {
    std::unique_ptr<Modules> modules; // released last
    CK_FUNCTION_LIST* module = nullptr;
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    bool loggedIn = false;
    CK_OBJECT_HANDLE key = CK_INVALID_HANDLE;
    std::string tokenLabel;
    std::string keyLabel;
    signing::PublicKey publicKey;
    std::mutex signing;

    ~State() {
        if (session == CK_INVALID_HANDLE)
            return;
        if (loggedIn)
            module->C_Logout(session);
        module->C_CloseSession(session);
    }
    std::string Token() const { return "token " + Quoted(tokenLabel); }
};

TokenKey::TokenKey(std::unique_ptr<State> state) : state_(std::move(state)) {}
TokenKey::~TokenKey() = default;

signing::KeyId TokenKey::Id() const {
    return state_->publicKey.id;
}

signing::PublicKey TokenKey::Public() const {
    return state_->publicKey;
}

std::string TokenKey::Describe() const {
    return "key " + Quoted(state_->keyLabel) + " on token " + Quoted(state_->tokenLabel);
}

Result<std::unique_ptr<TokenKey>> TokenKey::Open(const TokenKeyRequest& request) {
    auto uri = TokenUri::Parse(request.uri);
    if (!uri)
        return uri.error();
    if (request.callerGivesPin && uri->GivesPin())
        return Refused("the PKCS#11 URI gives the PIN (pin-value or pin-source) and so does "
                       "--pin-file or --pin-env; give it one way");
    const auto uriModule = uri->ModulePath();
    if (request.module && uriModule && fs::path(*request.module) != *uriModule)
        return Refused("--pkcs11-module and the URI's module-path name two different modules; "
                       "give one");
    auto modulePath = request.module ? request.module : uriModule;
    // p11-kit looks a relative path up in its own module folder; a path with a folder in it
    // means the file it names from here, as every other path on the command line does.
    if (request.module && request.module->has_parent_path() && request.module->is_relative())
        modulePath = fs::absolute(*request.module);
    auto state = std::make_unique<State>();
    auto modules = modulePath ? Modules::LoadOne(*modulePath) : Modules::LoadConfigured();
    if (!modules)
        return modules.error();
    state->modules = std::move(*modules);

    const std::string wanted =
        uri->TokenLabel().empty() ? "token" : "token " + Quoted(uri->TokenLabel());
    const auto tokens = MatchingTokens(*state->modules, *uri);
    if (tokens.empty())
        return Refused("no " + wanted + " in " + state->modules->Description() +
                       " (is it plugged in, and does the URI name it?)");
    if (tokens.size() > 1) {
        std::string labels;
        for (const FoundToken& t : tokens)
            labels += (labels.empty() ? "" : ", ") + Quoted(t.label);
        return Refused("several tokens match the URI (" + labels +
                       "); name one with token= in the URI");
    }
    const FoundToken& token = tokens.front();
    CK_FUNCTION_LIST* module = token.module;
    state->module = module;
    state->tokenLabel = token.label;
    const std::string where = state->Token();

    CK_MECHANISM_INFO mechanism{};
    if (module->C_GetMechanismInfo(token.slot, CKM_EDDSA, &mechanism) != CKR_OK ||
        (mechanism.flags & CKF_SIGN) == 0)
        return Refused(where + " cannot make EdDSA (Ed25519) signatures");

    CK_RV rv =
        module->C_OpenSession(token.slot, CKF_SERIAL_SESSION, nullptr, nullptr, &state->session);
    if (rv != CKR_OK) {
        state->session = CK_INVALID_HANDLE;
        return Refused(where + ": cannot open a session: " + Reason(rv));
    }

    if ((token.info.flags & CKF_USER_PIN_LOCKED) != 0)
        return Refused(where + ": the PIN is locked after too many wrong PINs; the token's "
                               "administrator must unlock it");
    if ((token.info.flags & CKF_LOGIN_REQUIRED) != 0) {
        const bool pinPad = (token.info.flags & CKF_PROTECTED_AUTHENTICATION_PATH) != 0;
        std::string pin;
        if (uri->GivesPin()) {
            auto given = uri->Pin();
            if (!given)
                return given.error();
            pin = std::move(**given);
        } else if (!pinPad || request.callerGivesPin) {
            if (!request.askPin)
                return Refused(where + " needs a PIN and none was given");
            auto asked = request.askPin(token.label);
            if (!asked)
                return asked.error();
            pin = std::move(*asked);
        }
        // An empty PIN on a token with a PIN pad: the pad asks for it.
        rv = module->C_Login(state->session, CKU_USER,
                             pin.empty() ? nullptr : reinterpret_cast<CK_UTF8CHAR*>(pin.data()),
                             pin.size());
        sodium_memzero(pin.data(), pin.size());
        switch (rv) {
        case CKR_OK:
            state->loggedIn = true;
            break;
        case CKR_USER_ALREADY_LOGGED_IN:
            break;
        case CKR_PIN_INCORRECT:
        case CKR_PIN_LEN_RANGE:
        case CKR_PIN_INVALID:
            return Refused(where + ": wrong PIN");
        case CKR_PIN_LOCKED:
            return Refused(where + ": the PIN is locked after too many wrong PINs; the token's "
                                   "administrator must unlock it");
        case CKR_PIN_EXPIRED:
            return Refused(where + ": the PIN has expired; set a new one with the token's tool");
        default:
            return Refused(where + ": login refused: " + Reason(rv));
        }
    }

    // The private key the URI names: its label and id, whatever type= says of the pair.
    CK_ULONG uriAttributeCount = 0;
    const CK_ATTRIBUTE* uriAttributes = p11_kit_uri_get_attributes(uri->Raw(), &uriAttributeCount);
    CK_OBJECT_CLASS privateClass = CKO_PRIVATE_KEY;
    std::vector<CK_ATTRIBUTE> pattern;
    for (CK_ULONG i = 0; i < uriAttributeCount; ++i) {
        const CK_ATTRIBUTE& a = uriAttributes[i];
        if (a.type == CKA_CLASS) {
            CK_OBJECT_CLASS named = 0;
            if (a.pValue != nullptr && a.ulValueLen == sizeof named)
                std::copy_n(static_cast<const std::uint8_t*>(a.pValue), sizeof named,
                            reinterpret_cast<std::uint8_t*>(&named));
            if (named != CKO_PRIVATE_KEY && named != CKO_PUBLIC_KEY)
                return Refused("the PKCS#11 URI names an object that is not a key (type=); "
                               "give type=private or leave type out");
            continue;
        }
        pattern.push_back(a);
    }
    pattern.push_back({CKA_CLASS, &privateClass, sizeof privateClass});
    auto keys = FindObjects(module, state->session, pattern, where);
    if (!keys)
        return keys.error();
    if (keys->empty())
        return Refused(where + ": key missing: no private key matches " + ObjectSelector(*uri) +
                       (state->loggedIn || (token.info.flags & CKF_LOGIN_REQUIRED) == 0
                            ? ""
                            : " (not logged in)"));
    if (keys->size() > 1)
        return Refused(where + ": several private keys match " + ObjectSelector(*uri) +
                       "; name one with object= or id= in the URI");
    state->key = keys->front();
    const auto label = Attribute(module, state->session, state->key, CKA_LABEL);
    state->keyLabel = label ? std::string(label->begin(), label->end()) : std::string();
    const std::string keyWhere = where + ": key " + Quoted(state->keyLabel);

    const auto type = NumberAttribute(module, state->session, state->key, CKA_KEY_TYPE);
    if (!type || *type != CKK_EC_EDWARDS)
        return Refused(keyWhere + " is not Ed25519 (it is " +
                       (type ? KeyTypeName(*type) : std::string("of an unknown type")) + ")");
    if (const auto sign = Attribute(module, state->session, state->key, CKA_SIGN);
        sign && sign->size() == 1 && (*sign)[0] == CK_FALSE)
        return Refused(keyWhere + " may not sign (its CKA_SIGN is off)");

    // The public half: on the private key when the token keeps it there, else the public
    // key object of the same id (or label).
    const auto id = Attribute(module, state->session, state->key, CKA_ID);
    std::vector<std::array<std::uint8_t, 32>> points;
    std::optional<std::vector<std::uint8_t>> curve =
        Attribute(module, state->session, state->key, CKA_EC_PARAMS);
    if (const auto own = Attribute(module, state->session, state->key, CKA_EC_POINT))
        if (const auto point = Ed25519Point(*own))
            points.push_back(*point);
    if (points.empty()) {
        CK_OBJECT_CLASS publicClass = CKO_PUBLIC_KEY;
        CK_KEY_TYPE edwards = CKK_EC_EDWARDS;
        std::vector<std::uint8_t> match =
            id && !id->empty()
                ? *id
                : std::vector<std::uint8_t>(state->keyLabel.begin(), state->keyLabel.end());
        std::vector<CK_ATTRIBUTE> publicPattern = {
            {CKA_CLASS, &publicClass, sizeof publicClass},
            {CKA_KEY_TYPE, &edwards, sizeof edwards},
            {id && !id->empty() ? CKA_ID : CKA_LABEL, match.data(), match.size()}};
        auto publics = FindObjects(module, state->session, publicPattern, where);
        if (!publics)
            return publics.error();
        for (CK_OBJECT_HANDLE object : *publics) {
            if (!curve)
                curve = Attribute(module, state->session, object, CKA_EC_PARAMS);
            if (const auto bytes = Attribute(module, state->session, object, CKA_EC_POINT))
                if (const auto point = Ed25519Point(*bytes))
                    if (std::find(points.begin(), points.end(), *point) == points.end())
                        points.push_back(*point);
        }
    }
    if (curve && !IsEd25519Curve(*curve))
        return Refused(keyWhere + " is not Ed25519 (it is an EdDSA key on another curve)");
    if (points.empty())
        return Refused(keyWhere +
                       " has no Ed25519 public key beside it on the token (a public key object "
                       "with the same id), which gives the key id");
    if (points.size() > 1)
        return Refused(keyWhere + " has several different public keys of its id on the token");
    state->publicKey.key = points.front();
    state->publicKey.id = signing::KeyIdOfPublicKey(state->publicKey.key);
    return std::unique_ptr<TokenKey>(new TokenKey(std::move(state)));
}

Result<signing::Ed25519Signature> TokenKey::SignEd25519(ByteView message) {
    std::lock_guard lock(state_->signing);
    const std::string where = state_->Token();
    CK_MECHANISM mechanism{CKM_EDDSA, nullptr, 0};
    CK_RV rv = state_->module->C_SignInit(state_->session, &mechanism, state_->key);
    signing::Ed25519Signature signature{};
    CK_ULONG length = signature.size();
    if (rv == CKR_OK)
        rv = state_->module->C_Sign(state_->session, const_cast<CK_BYTE*>(message.data()),
                                    message.size(), signature.data(), &length);
    switch (rv) {
    case CKR_OK:
        if (length != signature.size())
            return Refused(where + ": the token gave a signature of " + std::to_string(length) +
                           " bytes, not an Ed25519 signature");
        return signature;
    case CKR_DEVICE_REMOVED:
    case CKR_TOKEN_NOT_PRESENT:
    case CKR_SESSION_CLOSED:
    case CKR_SESSION_HANDLE_INVALID:
    case CKR_DEVICE_ERROR:
        return Refused(where + " was removed or stopped answering (" + Reason(rv) + ")");
    case CKR_KEY_HANDLE_INVALID:
    case CKR_OBJECT_HANDLE_INVALID:
        return Refused(where + ": the key " + Quoted(state_->keyLabel) +
                       " is no longer on the token");
    case CKR_USER_NOT_LOGGED_IN:
        return Refused(where + ": the token asks for the PIN before each signature, which zdc "
                               "does not do; use a key that needs one login");
    default:
        return Refused(where + ": signing failed: " + Reason(rv));
    }
}

} // namespace kvr::token
