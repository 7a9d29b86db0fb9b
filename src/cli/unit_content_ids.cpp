#include "unit_content_ids.h"

#include "hex.h"

#include <sodium.h>

namespace kvr::cli {

struct UnitContentIds::State {
    crypto_hash_sha256_state sha;
};

UnitContentIds::UnitContentIds(ByteView shared) : shared_(std::make_unique<State>()) {
    crypto_hash_sha256_init(&shared_->sha);
    crypto_hash_sha256_update(&shared_->sha, shared.data(), shared.size());
}

UnitContentIds::~UnitContentIds() = default;

std::string UnitContentIds::Of(ByteView idSection) const {
    crypto_hash_sha256_state state = shared_->sha;
    crypto_hash_sha256_update(&state, idSection.data(), idSection.size());
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return ToHex(ByteView(digest, sizeof digest));
}

} // namespace kvr::cli
