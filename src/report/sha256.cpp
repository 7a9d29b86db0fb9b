/*
 * Computes SHA-256 as hex for an unpacked inner stream: one digest over all its bytes (the content
 * ID) and one per section. StreamDigest owns the libcrypto contexts and takes pieces in stream
 * order. StreamHasher runs two StreamFollower threads over a buffer that keeps growing in place:
 * one feeds the content digest, and the other feeds the sections once the header's layout can be
 * read. Finish publishes the end and joins both threads. If the buffer, its length or the layout
 * differ from what the helpers followed, Finish hashes the given stream directly with Sha256Hex.
 */
#include "report/sha256.h"

#include "base/hex.h"
#include "dlfile/stream_layout.h"

#include <openssl/evp.h>

#include <algorithm>

#include <optional>

namespace kvr {

namespace {

// libcrypto's SHA-256 uses the processor's SHA instructions where there are some.
class SectionSha256 {
public:
    // The context is set up for SHA-256 at construction, so Update can be called at once; copying
    // is deleted so that exactly one object frees ctx_.
    SectionSha256() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
    ~SectionSha256() { EVP_MD_CTX_free(ctx_); }
    SectionSha256(const SectionSha256&) = delete;
    SectionSha256& operator=(const SectionSha256&) = delete;

    void Update(const std::uint8_t* data, std::size_t size) {
        // Empty pieces are skipped, so a view with a null data pointer never reaches libcrypto.
        if (size > 0)
            EVP_DigestUpdate(ctx_, data, size);
    }
    std::string FinalHex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        // This ends the hash: for SHA-256 size becomes 32, so the hex text has 64 characters.
        EVP_DigestFinal_ex(ctx_, digest, &size);
        return ToHex(ByteView(digest, size));
    }

private:
    EVP_MD_CTX* ctx_;
};

// Two layouts match only when every section has the same start and end; Finish uses this to decide
// whether the helper's section hashes describe the caller's layout.
bool SamePlaces(const StreamLayout& a, const StreamLayout& b) {
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        if (a.sections[i].start != b.sections[i].start || a.sections[i].end != b.sections[i].end)
            return false;
    return true;
}

} // namespace

struct StreamDigest::Contexts {
    SectionSha256 content;
    std::array<SectionSha256, kStreamSectionCount> sections;
};

StreamDigest::StreamDigest(std::array<bool, kStreamSectionCount> leftOut)
    : leftOut_(leftOut), contexts_(std::make_unique<Contexts>()) {}

StreamDigest::~StreamDigest() = default;

void StreamDigest::AddToContent(ByteView bytes) {
    contexts_->content.Update(bytes.data(), bytes.size());
}

void StreamDigest::AddToSections(const StreamLayout& layout, std::size_t at, ByteView bytes) {
    // Each section gets only the overlap of [at, to) with [start, end). Example: a 50-byte piece
    // at 100 against section [120, 400) gives a=120 and b=150, so 30 bytes are hashed from offset
    // 20 of the piece.
    const std::size_t to = at + bytes.size();
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        const StreamSection& s = layout.sections[i];
        const std::size_t a = std::max(at, s.start), b = std::min(to, s.end);
        if (a < b && !leftOut_[i])
            contexts_->sections[i].Update(bytes.data() + (a - at), b - a);
    }
}

std::string StreamDigest::ContentId() {
    return contexts_->content.FinalHex();
}

std::array<std::string, kStreamSectionCount> StreamDigest::SectionHashes() {
    std::array<std::string, kStreamSectionCount> hashes;
    // Only the sections not left out are finalized; the others stay empty strings.
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        if (!leftOut_[i])
            hashes[i] = contexts_->sections[i].FinalHex();
    return hashes;
}

struct StreamHasher::Contexts {
    StreamDigest digest;
    std::optional<StreamLayout> layout; // as the sections helper found it
};

StreamHasher::StreamHasher() : contexts_(std::make_unique<Contexts>()) {}

StreamHasher::~StreamHasher() {
    Abandon();
}

// Returning to tells the follower the whole range is done.
std::size_t StreamHasher::HashContent(std::size_t from, std::size_t to) {
    contexts_->digest.AddToContent(ByteView(base_ + from, to - from));
    return to;
}

std::size_t StreamHasher::HashSections(std::size_t from, std::size_t to) {
    Contexts& c = *contexts_;
    // Returning from leaves the follower's progress unchanged, so the range is offered again,
    // larger, after the next publication. The min lets a stream shorter than the header be placed
    // once it is whole.
    if (!c.layout) {
        // The header places the sections; until it is there, nothing is taken.
        if (to < std::min(length_, layout::kHeaderSizeF))
            return from;
        auto placed = ReadStreamLayout(ByteView(base_, to), length_);
        // With no layout stored, this call and any later call try to place the sections again;
        // returning length_ makes the follower count everything as done, so it stops calling.
        // Finish then hashes every section itself.
        if (!placed)
            return length_; // the stream will be refused; Finish hashes what it must
        c.layout = *placed;
    }
    // from and to are stream offsets, the same coordinates the layout uses.
    c.digest.AddToSections(*c.layout, from, ByteView(base_ + from, to - from));
    return to;
}

void StreamHasher::Follow(ByteView soFar, std::size_t length) {
    if (soFar.data() == nullptr) {
        Abandon(); // the bytes go away: the helpers stop before they do
        return;
    }
    // Until both helpers exist, each call takes the current bytes as the base and tries to start
    // them; once they exist, a call only publishes how far the bytes reach.
    if (!content_) {
        base_ = soFar.data();
        length_ = length;
        try {
            content_ = std::make_unique<StreamFollower>(
                [this](std::size_t from, std::size_t to) { return HashContent(from, to); });
            sections_ = std::make_unique<StreamFollower>(
                [this](std::size_t from, std::size_t to) { return HashSections(from, to); });
        } catch (const std::system_error&) {
            content_.reset(); // no helper threads to be had: Finish hashes everything
            sections_.reset();
            return;
        }
    }
    if (soFar.data() != base_)
        return; // moved: cannot happen with a result that is set aside whole
    // Both helpers see the same size; last stays false until Finish.
    content_->Publish(soFar.size(), false);
    sections_->Publish(soFar.size(), false);
}

void StreamHasher::Finish(ByteView stream, const StreamLayout& layout) {
    // The helpers' work counts only when both threads ran over this exact buffer and length;
    // otherwise the content is hashed here in one pass.
    const bool followed =
        content_ && sections_ && stream.data() == base_ && stream.size() == length_;
    if (followed) {
        content_->Publish(stream.size(), true);
        sections_->Publish(stream.size(), true);
        // Join comes after publishing last: each thread returns only after working up to the full
        // size, so the digests are complete before they are read.
        content_->Join();
        sections_->Join();
        contentId_ = contexts_->digest.ContentId();
    } else {
        Abandon();
        contentId_ = Sha256Hex(stream);
    }
    // Section hashes from the helper are used only when the layout it read from the header matches
    // the one given here; otherwise each section is hashed from stream.
    const bool placed = followed && contexts_->layout && SamePlaces(*contexts_->layout, layout);
    if (placed)
        sectionHashes_ = contexts_->digest.SectionHashes();
    else
        for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
            const StreamSection& s = layout.sections[i];
            sectionHashes_[i] = Sha256Hex(stream.subspan(s.start, s.length()));
        }
    content_.reset();
    sections_.reset();
}

void StreamHasher::Abandon() {
    // A helper stops at once when told the end is what it already has.
    if (content_)
        content_->Stop();
    if (sections_)
        sections_->Stop();
    // Destroying a follower joins its thread, so once Abandon returns no helper reads base_.
    content_.reset();
    sections_.reset();
}

} // namespace kvr
