/*
 * Tests a ring of slots that carries byte slices from a producer to a worker callback. The
 * producer takes a free slot with FreeBuffer, fills part of it, passes that part with Hand, and
 * ends with Finish. A worker error reaches the producer through these calls. The tests check that
 * slices arrive in order over many rounds of the slots, that an error stops all further work, and
 * that a ring left unfinished runs no more slices than were handed.
 */
#include "dlfile/slice_ring.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kvr {
namespace {

// Hands data through the ring in slices of up to the slot size; the worker sees work.
Result<void> HandAll(SliceRing& ring, ByteView data, std::size_t sliceSize) {
    // With 10007 bytes in slices of 61, there are 164 full slices and a last slice of 3 bytes, so
    // the 3 slots are reused many times.
    for (std::size_t at = 0; at < data.size(); at += sliceSize) {
        auto room = ring.FreeBuffer();
        if (!room)
            return room.error();
        const std::size_t n = std::min(sliceSize, data.size() - at);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), n, room->begin());
        // Only the n filled bytes are handed, not the whole slot.
        if (auto handed = ring.Hand(ByteView(room->data(), n)); !handed)
            return handed;
    }
    return ring.Finish();
}

TEST(SliceRing, TheWorkerSeesEverySliceInOrderAsTheSlotsComeRoundAgain) {
    const Bytes data = test::PatternBytes(10007, 3); // many rounds of three slots
    Bytes seen;
    SliceRing ring(3, 64, [&](ByteView slice) -> Result<void> {
        seen.insert(seen.end(), slice.begin(), slice.end());
        return {};
    });
    auto done = HandAll(ring, data, 61);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(seen, data);
}

TEST(SliceRing, AnErrorOfTheWorkerStopsItAndReachesTheProducer) {
    const Bytes data = test::PatternBytes(4096, 4);
    std::atomic<int> slices = 0;
    SliceRing ring(2, 64, [&](ByteView) -> Result<void> {
        // The 4096 bytes in 64-byte slices make 64 slices, but the fifth one fails, so the worker
        // never sees the rest.
        if (++slices == 5)
            return MakeError(ErrorCode::BadStream, "stop here");
        return {};
    });
    auto done = HandAll(ring, data, 64);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message, "stop here");
    EXPECT_EQ(slices.load(), 5);
    // Asked again, it says the same and does no more.
    EXPECT_FALSE(ring.FreeBuffer());
    EXPECT_FALSE(ring.Finish());
    EXPECT_EQ(slices.load(), 5);
}

TEST(SliceRing, GoesWithSlicesStillDue) {
    std::atomic<int> slices = 0;
    {
        SliceRing ring(4, 16, [&](ByteView) -> Result<void> {
            ++slices;
            return {};
        });
        for (int i = 0; i < 3; ++i) {
            auto room = ring.FreeBuffer();
            ASSERT_TRUE(room);
            ASSERT_TRUE(ring.Hand(ByteView(room->data(), 8)));
        }
    } // neither finished nor waited for
    // The bound is at most, not exactly: the ring is dropped without Finish, so fewer than three
    // slices may have run by then.
    EXPECT_LE(slices.load(), 3);
}

} // namespace
} // namespace kvr
