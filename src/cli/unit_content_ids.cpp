/*
 * Keeps one OpenSSL SHA-256 context fed with the shared prefix and never finalises it. For each
 * unit it copies that context, adds the unit's ID section and finishes the copy.
 */
#include "unit_content_ids.h"

#include "base/hex.h"

#include <openssl/evp.h>

#include <new>

namespace kvr::cli {

namespace {

EVP_MD_CTX* NewContext() {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // An allocation failure becomes std::bad_alloc, so a State never holds a null context.
    if (ctx == nullptr)
        throw std::bad_alloc();
    return ctx;
}

} // namespace

// The SHA-256 state after the part every unit shares; each unit goes on from a copy.
struct UnitContentIds::State {
    EVP_MD_CTX* sha = NewContext();
    ~State() { EVP_MD_CTX_free(sha); }
};

UnitContentIds::UnitContentIds(ByteView shared) : shared_(std::make_unique<State>()) {
    EVP_DigestInit_ex(shared_->sha, EVP_sha256(), nullptr);
    EVP_DigestUpdate(shared_->sha, shared.data(), shared.size());
}

UnitContentIds::~UnitContentIds() = default;

std::string UnitContentIds::Of(ByteView idSection) const {
    // Each call gets its own State, which is freed on return, and only reads shared_->sha.
    State unit;
    EVP_MD_CTX_copy_ex(unit.sha, shared_->sha);
    EVP_DigestUpdate(unit.sha, idSection.data(), idSection.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(unit.sha, digest, &size);
    return ToHex(ByteView(digest, size));
}

} // namespace kvr::cli
