/*
 * Opens a signing key held on a PKCS#11 token and signs with it through the Signer interface.
 * TokenKey::Open parses the URI, loads one module or the configured ones, and requires exactly one
 * matching token that can make EdDSA signatures. It then opens a session, logs in when needed,
 * finds exactly one private key, and reads its Ed25519 public half, from which the key id is
 * derived. All of this is kept in State, which owns the loaded modules and the session. Its
 * destructor logs out only when this session did the login, then closes the session. SignEd25519
 * serialises calls on that session with a mutex.
 */
#include "token_key.h"

#include "token_modules.h"
#include "token_objects.h"
#include "token_uri.h"

#include <algorithm>
#include <mutex>
#include <sodium.h>
#include <vector>
// Last (see there).
#include "pkcs11_api.h"

namespace kvr::token {

namespace fs = std::filesystem;

namespace {

// What the URI names of the object, for messages: its label and id.
std::string ObjectSelector(const TokenUri& uri) {
    // Produces "object=<label>, id=<hex>", either part alone, or "the URI" when the URI names
    // neither.
    std::string text;
    if (!uri.ObjectLabel().empty())
        text = "object=" + uri.ObjectLabel();
    const CK_ATTRIBUTE* id = p11_kit_uri_get_attribute(uri.Raw(), CKA_ID);
    // The URI may carry no id, or an id attribute without a value; both are skipped.
    if (id != nullptr && id->pValue != nullptr) {
        const auto* bytes = static_cast<const std::uint8_t*>(id->pValue);
        text += (text.empty() ? "" : ", ") + std::string("id=") +
                HexText(std::vector<std::uint8_t>(bytes, bytes + id->ulValueLen));
    }
    return text.empty() ? "the URI" : text;
}

// The module to load: --pkcs11-module or the URI's module-path (not two different ones);
// nullopt for the system's configured modules.
Result<std::optional<fs::path>> ChosenModule(const TokenKeyRequest& request, const TokenUri& uri) {
    const auto uriModule = uri.ModulePath();
    // Refused only when both name a module and the paths differ. The comparison is lexical, so
    // "./m.so" and "m.so" count as different.
    if (request.module && uriModule && fs::path(*request.module) != *uriModule)
        return Refused("--pkcs11-module and the URI's module-path name two different modules; "
                       "give one");
    // Without --pkcs11-module the URI's path is returned unchanged, which may be nullopt and then
    // means the configured modules.
    if (!request.module)
        return uriModule;
    // p11-kit looks a relative path up in its own module folder; a path with a folder in it
    // means the file it names from here, as every other path on the command line does.
    if (request.module->has_parent_path() && request.module->is_relative())
        return std::optional<fs::path>(fs::absolute(*request.module));
    // A bare name such as "m.so" has no parent path, so it is returned as given for p11-kit to
    // look up. "lib/m.so" becomes absolute above.
    return request.module;
}

Result<FoundToken> OneToken(const TokenModules& modules, const TokenUri& uri) {
    const auto tokens = MatchingTokens(modules, uri);
    if (tokens.empty())
        return Refused("no " +
                       (uri.TokenLabel().empty() ? std::string("token")
                                                 : "token " + Quoted(uri.TokenLabel())) +
                       " in " + modules.Description() +
                       " (is it plugged in, and does the URI name it?)");
    // Labels are listed in the order MatchingTokens returned them, so the user can pick one with
    // token=.
    if (tokens.size() > 1) {
        std::string labels;
        for (const FoundToken& t : tokens)
            labels += (labels.empty() ? "" : ", ") + Quoted(t.label);
        return Refused("several tokens match the URI (" + labels +
                       "); name one with token= in the URI");
    }
    return tokens.front();
}

// Logs the session in when the token wants it: the PIN from the URI, else asked; a token
// with a PIN pad asks on its pad. True when this login is the session's to end.
Result<bool> LogIn(const FoundToken& token, CK_SESSION_HANDLE session, const TokenUri& uri,
                   const TokenKeyRequest& request, const std::string& where) {
    // Built once, because both the token's flag and a CKR_PIN_LOCKED reply from C_Login give this
    // message.
    const std::string locked = where + ": the PIN is locked after too many wrong PINs; the "
                                       "token's administrator must unlock it";
    if ((token.info.flags & CKF_USER_PIN_LOCKED) != 0)
        return Refused(locked);
    // False means this code did not log in, so ~State will not log out.
    if ((token.info.flags & CKF_LOGIN_REQUIRED) == 0)
        return false;
    const bool pinPad = (token.info.flags & CKF_PROTECTED_AUTHENTICATION_PATH) != 0;
    std::string pin;
    // A PIN in the URI is used even on a PIN-pad token. Open has already refused a PIN given both
    // in the URI and by the caller.
    if (uri.GivesPin()) {
        auto given = uri.Pin();
        if (!given)
            return given.error();
        pin = std::move(**given);
    } else if (!pinPad || request.callerGivesPin) {
        // Reached without a PIN pad, or when the caller supplies the PIN even though the token has
        // a pad. A pad token with neither falls through with an empty PIN.
        if (!request.askPin)
            return Refused(where + " needs a PIN and none was given");
        auto asked = request.askPin(token.label);
        if (!asked)
            return asked.error();
        pin = std::move(*asked);
    }
    // No PIN on a token with a PIN pad: the pad asks for it.
    const CK_RV rv = token.module->C_Login(
        session, CKU_USER, pin.empty() ? nullptr : reinterpret_cast<CK_UTF8CHAR*>(pin.data()),
        pin.size());
    // The local copy is zeroed right after the call, whatever C_Login returned.
    sodium_memzero(pin.data(), pin.size());
    switch (rv) {
    case CKR_OK:
        return true;
    // The token already has the user logged in, so this session did not and must not log out at
    // the end.
    case CKR_USER_ALREADY_LOGGED_IN:
        return false;
    // All three codes mean the same thing to the user: the PIN given was not accepted.
    case CKR_PIN_INCORRECT:
    case CKR_PIN_LEN_RANGE:
    case CKR_PIN_INVALID:
        return Refused(where + ": wrong PIN");
    case CKR_PIN_LOCKED:
        return Refused(locked);
    case CKR_PIN_EXPIRED:
        return Refused(where + ": the PIN has expired; set a new one with the token's tool");
    default:
        return Refused(where + ": login refused: " + Reason(rv));
    }
}

// The one private key the URI names by its label and id, whatever type= says of the pair.
Result<CK_OBJECT_HANDLE> PrivateKey(CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session,
                                    const TokenUri& uri, const std::string& where) {
    CK_ULONG uriAttributeCount = 0;
    const CK_ATTRIBUTE* uriAttributes = p11_kit_uri_get_attributes(uri.Raw(), &uriAttributeCount);
    CK_OBJECT_CLASS privateClass = CKO_PRIVATE_KEY;
    std::vector<CK_ATTRIBUTE> pattern;
    // Every URI attribute except the class goes into the search pattern. The class is only checked
    // here, and the private key class is added after the loop.
    for (CK_ULONG i = 0; i < uriAttributeCount; ++i) {
        const CK_ATTRIBUTE& a = uriAttributes[i];
        if (a.type != CKA_CLASS) {
            pattern.push_back(a);
            continue;
        }
        CK_OBJECT_CLASS named = 0;
        // The class value is read only when it has exactly the size of CK_OBJECT_CLASS. Otherwise
        // named stays 0, which matches neither key class and is refused.
        if (a.pValue != nullptr && a.ulValueLen == sizeof named)
            std::copy_n(static_cast<const std::uint8_t*>(a.pValue), sizeof named,
                        reinterpret_cast<std::uint8_t*>(&named));
        // type=public is accepted; the search still looks for the private key of the same label
        // and id.
        if (named != CKO_PRIVATE_KEY && named != CKO_PUBLIC_KEY)
            return Refused("the PKCS#11 URI names an object that is not a key (type=); "
                           "give type=private or leave type out");
    }
    // The pattern points into the URI's attribute storage and at privateClass; both outlive the
    // FindObjects call.
    pattern.push_back({CKA_CLASS, &privateClass, sizeof privateClass});
    auto keys = FindObjects(module, session, pattern, where);
    if (!keys)
        return keys.error();
    if (keys->empty())
        return Refused(where + ": key missing: no private key matches " + ObjectSelector(uri));
    // Exactly one key is required, so a URI that only names a token with two keys is refused, not
    // resolved by choice.
    if (keys->size() > 1)
        return Refused(where + ": several private keys match " + ObjectSelector(uri) +
                       "; name one with object= or id= in the URI");
    return keys->front();
}

// The public half of an Ed25519 private key: on the key itself when the token keeps it
// there, else the public key object of the same id (or label). Refused when the key is not
// Ed25519 or may not sign.
Result<std::array<std::uint8_t, 32>>
Ed25519PublicKey(CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key,
                 const std::string& keyLabel, const std::string& where) {
    const std::string keyWhere = where + ": key " + Quoted(keyLabel);
    const auto type = NumberAttribute(module, session, key, CKA_KEY_TYPE);
    // A failed read of CKA_KEY_TYPE is reported as an unknown type rather than a module error.
    if (!type || *type != CKK_EC_EDWARDS)
        return Refused(keyWhere + " is not Ed25519 (it is " +
                       (type ? KeyTypeName(*type) : std::string("of an unknown type")) + ")");
    // Only an explicit one-byte false refuses the key; a key without a readable CKA_SIGN is
    // allowed to try.
    if (const auto sign = Attribute(module, session, key, CKA_SIGN);
        sign && sign->size() == 1 && (*sign)[0] == CK_FALSE)
        return Refused(keyWhere + " may not sign (its CKA_SIGN is off)");

    std::vector<std::array<std::uint8_t, 32>> points;
    // The curve is taken from the private key when it has one, otherwise from the first public
    // object that carries it.
    std::optional<std::vector<std::uint8_t>> curve = Attribute(module, session, key, CKA_EC_PARAMS);
    // When the private key carries a point that Ed25519Point accepts, it is used and no public
    // object is searched.
    if (const auto own = Attribute(module, session, key, CKA_EC_POINT))
        if (const auto point = Ed25519Point(*own))
            points.push_back(*point);
    if (points.empty()) {
        const auto id = Attribute(module, session, key, CKA_ID);
        // Public objects are matched by CKA_ID when the key has a non-empty id, otherwise by its
        // label. A key with no id and the label "sign" is matched with public keys labelled
        // "sign".
        const bool byId = id && !id->empty();
        CK_OBJECT_CLASS publicClass = CKO_PUBLIC_KEY;
        CK_KEY_TYPE edwards = CKK_EC_EDWARDS;
        // Kept in a local so the pointer handed to FindObjects stays valid during the search.
        std::vector<std::uint8_t> match =
            byId ? *id : std::vector<std::uint8_t>(keyLabel.begin(), keyLabel.end());
        auto publics = FindObjects(module, session,
                                   {{CKA_CLASS, &publicClass, sizeof publicClass},
                                    {CKA_KEY_TYPE, &edwards, sizeof edwards},
                                    {byId ? CKA_ID : CKA_LABEL, match.data(), match.size()}},
                                   where);
        if (!publics)
            return publics.error();
        for (CK_OBJECT_HANDLE object : *publics) {
            if (!curve)
                curve = Attribute(module, session, object, CKA_EC_PARAMS);
            if (const auto bytes = Attribute(module, session, object, CKA_EC_POINT))
                if (const auto point = Ed25519Point(*bytes))
                    if (std::find(points.begin(), points.end(), *point) == points.end())
                        points.push_back(*point);
        }
    }
    // The curve is checked only when known; a key whose curve cannot be read is accepted on the
    // strength of its key type.
    if (curve && !IsEd25519Curve(*curve))
        return Refused(keyWhere + " is not Ed25519 (it is an EdDSA key on another curve)");
    if (points.empty())
        return Refused(keyWhere +
                       " has no Ed25519 public key beside it on the token (a public key object "
                       "with the same id), which gives the key id");
    if (points.size() > 1)
        return Refused(keyWhere + " has several different public keys of its id on the token");
    return points.front();
}

} // namespace

struct TokenKey::State {
    // Declared first so it is destroyed after every other member. The destructor body, which calls
    // into module, runs before any member is destroyed.
    std::unique_ptr<TokenModules> modules; // released last
    // Points into a function list owned by modules, so it is valid only while modules is.
    CK_FUNCTION_LIST* module = nullptr;
    // CK_INVALID_HANDLE means there is no session to close; Open resets it after a failed
    // C_OpenSession.
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    // True only when LogIn reported that this session did the login.
    bool loggedIn = false;
    CK_OBJECT_HANDLE key = CK_INVALID_HANDLE;
    std::string tokenLabel;
    std::string keyLabel;
    signing::PublicKey publicKey;
    // Held for a whole C_SignInit and C_Sign pair, since a session runs one signing operation at a
    // time.
    std::mutex signing;

    ~State() {
        // A State abandoned before a session opened releases only its modules.
        if (session == CK_INVALID_HANDLE)
            return;
        if (loggedIn)
            module->C_Logout(session);
        module->C_CloseSession(session);
    }
    std::string Token() const { return "token " + Quoted(tokenLabel); }
};

TokenKey::TokenKey(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is complete, as the unique_ptr member requires.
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
    // Refused before any module is loaded, so the conflict is reported without touching the token.
    if (request.callerGivesPin && uri->GivesPin())
        return Refused("the PKCS#11 URI gives the PIN (pin-value or pin-source) and so does "
                       "--pin-file or --pin-env; give it one way");
    auto modulePath = ChosenModule(request, *uri);
    if (!modulePath)
        return modulePath.error();
    // State exists before the module is loaded, so every early return below releases whatever was
    // already opened, through ~State.
    auto state = std::make_unique<State>();
    auto modules =
        *modulePath ? TokenModules::LoadOne(**modulePath) : TokenModules::LoadConfigured();
    if (!modules)
        return modules.error();
    state->modules = std::move(*modules);
    auto token = OneToken(*state->modules, *uri);
    if (!token)
        return token.error();
    CK_FUNCTION_LIST* module = token->module;
    state->module = module;
    state->tokenLabel = token->label;
    const std::string where = state->Token();

    // Checked before a session is opened, so a token without EdDSA signing is refused without a
    // login or PIN prompt.
    CK_MECHANISM_INFO mechanism{};
    if (module->C_GetMechanismInfo(token->slot, CKM_EDDSA, &mechanism) != CKR_OK ||
        (mechanism.flags & CKF_SIGN) == 0)
        return Refused(where + " cannot make EdDSA (Ed25519) signatures");
    const CK_RV rv =
        module->C_OpenSession(token->slot, CKF_SERIAL_SESSION, nullptr, nullptr, &state->session);
    if (rv != CKR_OK) {
        // Cleared so ~State does not try to close a session that never opened.
        state->session = CK_INVALID_HANDLE;
        return Refused(where + ": cannot open a session: " + Reason(rv));
    }
    auto loggedIn = LogIn(*token, state->session, *uri, request, where);
    if (!loggedIn)
        return loggedIn.error();
    state->loggedIn = *loggedIn;

    auto key = PrivateKey(module, state->session, *uri, where);
    if (!key)
        return key.error();
    state->key = *key;
    const auto label = Attribute(module, state->session, state->key, CKA_LABEL);
    // A key without a label gets an empty one, which Ed25519PublicKey may then use to search
    // public objects by label.
    state->keyLabel = label ? std::string(label->begin(), label->end()) : std::string();
    auto publicKey = Ed25519PublicKey(module, state->session, state->key, state->keyLabel, where);
    if (!publicKey)
        return publicKey.error();
    state->publicKey.key = *publicKey;
    // The key id is derived from the public key, never read from the token.
    state->publicKey.id = signing::KeyIdOfPublicKey(*publicKey);
    return std::unique_ptr<TokenKey>(new TokenKey(std::move(state)));
}

Result<signing::Ed25519Signature> TokenKey::SignEd25519(ByteView message) {
    // The lock also keeps where and the session's operation state consistent if several threads
    // sign with one key.
    std::lock_guard lock(state_->signing);
    const std::string where = state_->Token();
    // No mechanism parameters: the token signs the message exactly as given, which SignMessage
    // passes as the BLAKE2b hash or as the global message.
    CK_MECHANISM mechanism{CKM_EDDSA, nullptr, 0};
    CK_RV rv = state_->module->C_SignInit(state_->session, &mechanism, state_->key);
    signing::Ed25519Signature signature{};
    // In-out value: 64 bytes of room going in, the number of bytes written coming out.
    CK_ULONG length = signature.size();
    // C_Sign runs only after C_SignInit succeeded; otherwise the switch reports C_SignInit's
    // error.
    if (rv == CKR_OK)
        rv = state_->module->C_Sign(state_->session, const_cast<CK_BYTE*>(message.data()),
                                    message.size(), signature.data(), &length);
    switch (rv) {
    case CKR_OK:
        // A successful call that wrote any other length is refused rather than padded or cut.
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
        // The session logged in once in Open, so a key that needs a fresh login per signature
        // cannot sign here.
        return Refused(where + ": the token asks for the PIN before each signature; only keys "
                               "that need one login can sign download files");
    default:
        return Refused(where + ": signing failed: " + Reason(rv));
    }
}

} // namespace kvr::token
