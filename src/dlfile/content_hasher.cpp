/*
 * Computes SHA-256 through libcrypto: Sha256 wraps one digest context, and ContentHasher passes
 * each added piece to a whole-stream hash and to every section hash whose byte range overlaps it.
 * Bytes must arrive in stream order, because at_ grows by each piece's size and places the next
 * piece.
 */
#include "dlfile/content_hasher.h"

#include "base/hex.h"
#include "dlfile/stream_layout.h"

#include <openssl/evp.h>

#include <algorithm>
#include <limits>
#include <new>

namespace kvr {

// libcrypto's SHA-256 uses the processor's SHA instructions where there are some.
struct Sha256::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    Context() {
        // Throws bad_alloc when allocation or initialisation fails, freeing the context first.
        if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
            EVP_MD_CTX_free(ctx);
            throw std::bad_alloc();
        }
    }
    ~Context() { EVP_MD_CTX_free(ctx); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

Sha256::Sha256(const Sha256& other) : context_(std::make_unique<Context>()) {
    if (EVP_MD_CTX_copy_ex(context_->ctx, other.context_->ctx) != 1)
        throw std::bad_alloc();
}

void Sha256::Add(ByteView bytes) {
    if (!bytes.empty())
        EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size());
}

std::string Sha256::HexDigest() const {
    // Finalising a copy leaves this context open, so Add may follow a digest.
    Sha256 copy(*this);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(copy.context_->ctx, digest, &size);
    return ToHex(ByteView(digest, size));
}

std::string Sha256Hex(ByteView bytes) {
    Sha256 hash;
    hash.Add(bytes);
    return hash.HexDigest();
}

ContentHasher::ContentHasher(const StreamLayout& layout) : layout_(layout) {}

void ContentHasher::Add(ByteView bytes) {
    content_.Add(bytes);
    AddToSections(at_, bytes);
    at_ += bytes.size();
}

void ContentHasher::AddToSections(std::size_t at, ByteView bytes) {
    const std::size_t to = at + bytes.size();
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        const StreamSection& s = layout_.sections[i];
        const std::size_t end =
            i + 1 == kStreamSectionCount ? std::numeric_limits<std::size_t>::max() : s.end;
        // Overlap of [at, to) with the section: a piece at 100 of 50 bytes against section [120,
        // 200) gives a = 120 and b = 150, so 30 bytes from offset 20.
        const std::size_t a = std::max(at, s.start), b = std::min(to, end);
        if (a < b)
            sections_[i].Add(bytes.subspan(a - at, b - a));
    }
}

StreamDigests ContentHasher::Digests() const {
    StreamDigests digests;
    digests.contentId = content_.HexDigest();
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        digests.sections[i] = sections_[i].HexDigest();
    return digests;
}

} // namespace kvr
