// A PKCS#11 module for the tests: the software token's own module, whose token is pulled
// out after the number of signatures KVR_TEST_TOKEN_SIGNATURES says, and which refuses every
// login after the first when KVR_TEST_TOKEN_ONE_LOGIN is set. Every other call goes to the
// software token unchanged.

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <p11-kit/pkcs11.h>

namespace {

CK_FUNCTION_LIST gForwarded;
CK_FUNCTION_LIST* gSoftToken = nullptr;
std::atomic<long> gSignaturesLeft{-1}; // -1: never removed
std::atomic<bool> gOneLogin{false};
std::atomic<int> gLogins{0};

CK_RV LoginOnce(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR* pin,
                CK_ULONG pinLength) {
    if (gOneLogin && ++gLogins > 1)
        return CKR_PIN_LOCKED;
    return gSoftToken->C_Login(session, user, pin, pinLength);
}

// Once out, the token answers no signing call again.
CK_RV SignInitUntilRemoved(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism,
                           CK_OBJECT_HANDLE key) {
    if (gSignaturesLeft.load() == 0)
        return CKR_DEVICE_REMOVED;
    return gSoftToken->C_SignInit(session, mechanism, key);
}

CK_RV SignUntilRemoved(CK_SESSION_HANDLE session, CK_BYTE* data, CK_ULONG length,
                       CK_BYTE* signature, CK_ULONG* signatureLength) {
    if (signature != nullptr) {
        long left = gSignaturesLeft.load();
        while (left > 0 && !gSignaturesLeft.compare_exchange_weak(left, left - 1)) {
        }
        if (left == 0)
            return CKR_DEVICE_REMOVED;
    }
    return gSoftToken->C_Sign(session, data, length, signature, signatureLength);
}

} // namespace

extern "C" __attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST** list) {
    if (gSoftToken == nullptr) {
        void* library = ::dlopen(SOFT_TOKEN_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return CKR_GENERAL_ERROR;
        auto get =
            reinterpret_cast<CK_RV (*)(CK_FUNCTION_LIST**)>(::dlsym(library, "C_GetFunctionList"));
        if (get == nullptr || get(&gSoftToken) != CKR_OK)
            return CKR_GENERAL_ERROR;
        gForwarded = *gSoftToken;
        gForwarded.C_SignInit = SignInitUntilRemoved;
        gForwarded.C_Sign = SignUntilRemoved;
        gForwarded.C_Login = LoginOnce;
        gOneLogin = std::getenv("KVR_TEST_TOKEN_ONE_LOGIN") != nullptr;
        if (const char* allowed = std::getenv("KVR_TEST_TOKEN_SIGNATURES"))
            gSignaturesLeft = std::atol(allowed);
    }
    *list = &gForwarded;
    return CKR_OK;
}
