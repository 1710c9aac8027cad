// The sequence-number room left for FEC payloads and the choice of the media payloads a block
// protects, as tables of calls and expected results.
#include "Rtp/Fec/PayloadSetForFecEncoding.h"
#include "Rtp/Fec/SequenceNumberUpdater.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

// The time stamp tells frames apart in the payload set tests. The numbering tests leave it at 0,
// since they look only at sequence numbers.
std::shared_ptr<pipeline::Payload> FecEncodingPayloadSetsMedia(uint64_t sequenceNumber, uint64_t rtpTimeStamp = 0) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(pipeline::MediaType::kRtp).WithSequenceNumber(sequenceNumber).WithRtpTimeStamp(rtpTimeStamp);
    return builder.BuildPayloadWithMoving();
}

TEST(SequenceNumberUpdaterTest, LeavesRoomBehindReservations) {
    struct Allocation {
        uint64_t after;
        uint64_t count;
        bool accepted;
    };
    struct Case {
        const char* name;
        std::vector<Allocation> allocations;
        std::vector<std::pair<uint64_t, int64_t>> renumbered;  // received, sent (-1: refused)
    };
    // A reservation shifts only the numbers behind it, and shifts add up. With two places after
    // 100 and two after 101, 100 stays, 101 becomes 103 (101 and 102 are left free) and 102
    // becomes 106 (104 and 105 are free). Positions are given in received numbers, not sent ones.
    // A refused reservation leaves the earlier shifts as they were.
    const std::vector<Case> cases = {
        {"nothing reserved", {}, {{0, 0}, {1, 1}, {65535, 65535}, {65536, 65536}}},
        {"two after 100", {{100, 2, true}}, {{99, 99}, {100, 100}, {101, 103}, {105, 107}}},
        {"not before the newest reservation", {{100, 2, true}, {99, 1, false}}, {{101, 103}}},
        {"twice after one number", {{100, 2, true}, {100, 2, false}}, {{101, 103}, {102, 104}}},
        {"after the newest key", {{100, 2, true}, {101, 2, true}}, {{100, 100}, {101, 103}, {102, 106}}},
        {"across the 16-bit wrap", {{65535, 1, true}}, {{65535, 65535}, {65536, 65537}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reservations accumulate in the updater, so each case needs its own.
        SequenceNumberUpdater updater;
        for (const auto& allocation : c.allocations) {
            EXPECT_EQ(updater.TryAllocateSpaceForFecPayloads(allocation.after, allocation.count), allocation.accepted);
        }
        for (const auto& entry : c.renumbered) {
            const auto payload = FecEncodingPayloadSetsMedia(entry.first);
            std::shared_ptr<pipeline::Payload> sent;
            ASSERT_TRUE(updater.TryUpdateSequenceNumber(payload, &sent));
            EXPECT_EQ(sent->GetSequenceNumber(), static_cast<uint64_t>(entry.second));
        }
    }
}

TEST(SequenceNumberUpdaterTest, KeepsElevenReservationsAndRefusesOlderNumbers) {
    SequenceNumberUpdater updater;
    // Reserves one place after 10, 20 and so on up to 110. With the starting entry that makes
    // twelve, one more than is kept.
    for (uint64_t n = 0; n < 11; ++n) {
        ASSERT_TRUE(updater.TryAllocateSpaceForFecPayloads(10 * (n + 1), 1));
    }
    // The entry 0 -> 0 is gone; the oldest kept starts at 11.
    std::shared_ptr<pipeline::Payload> sent;
    // Number 10 lies before the oldest entry kept, so its shift is no longer known. The call
    // refuses it and leaves the output pointer null.
    EXPECT_FALSE(updater.TryUpdateSequenceNumber(FecEncodingPayloadSetsMedia(10), &sent));
    EXPECT_EQ(sent, nullptr);
    ASSERT_TRUE(updater.TryUpdateSequenceNumber(FecEncodingPayloadSetsMedia(11), &sent));
    // The shift equals the number of reservations passed: one for 11, two for 21, which becomes
    // 23, and eleven for 111, which becomes 122.
    EXPECT_EQ(sent->GetSequenceNumber(), 12u);
    ASSERT_TRUE(updater.TryUpdateSequenceNumber(FecEncodingPayloadSetsMedia(21), &sent));
    EXPECT_EQ(sent->GetSequenceNumber(), 23u);
    ASSERT_TRUE(updater.TryUpdateSequenceNumber(FecEncodingPayloadSetsMedia(111), &sent));
    EXPECT_EQ(sent->GetSequenceNumber(), 122u);
}

std::vector<uint64_t> Numbers(const PayloadSetForFecEncoding::Payloads& payloads) {
    std::vector<uint64_t> numbers;
    for (const auto& payload : payloads) {
        numbers.push_back(payload->GetSequenceNumber());
    }
    return numbers;
}

// Both ends are included, so Range(13, 60) has 48 numbers.
std::vector<uint64_t> Range(uint64_t first, uint64_t last) {
    std::vector<uint64_t> numbers;
    for (uint64_t n = first; n <= last; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

TEST(PayloadSetForFecEncodingTest, PreparesTheMostRecentPayloadsOnceEnoughWasSeen) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, uint64_t>> payloads;  // sequence number, RTP time stamp
        bool forced;
        bool prepared;
        std::vector<uint64_t> block;
    };
    std::vector<std::pair<uint64_t, uint64_t>> oneFrameOfNine;
    std::vector<std::pair<uint64_t, uint64_t>> oneFrameOfTen;
    std::vector<std::pair<uint64_t, uint64_t>> sixty;
    // The nine and the ten payloads each share one time stamp and so form a single frame. That
    // keeps the frame limit out of play and tests the payload limit on both sides.
    for (uint64_t n = 1; n <= 10; ++n) {
        if (n <= 9) {
            oneFrameOfNine.emplace_back(n, 3000);
        }
        oneFrameOfTen.emplace_back(n, 3000);
    }
    for (uint64_t n = 1; n <= 60; ++n) {
        // Integer division starts a new frame at each multiple of five, so the first frame has
        // only the numbers 1 to 4.
        sixty.emplace_back(n, 3000 * (n / 5));
    }
    // A block reaches back at most 47 numbers from the largest. With 60 as the largest the window
    // starts at 13, so 1 and 2 fall outside it and the block is just 60, although they helped to
    // reach two frames. Blocks come out in ascending order whatever the order of arrival, and a
    // repeated number appears once.
    const std::vector<Case> cases = {
        {"one frame of nine", oneFrameOfNine, false, false, {}},
        {"one frame of nine, forced", oneFrameOfNine, true, true, Range(1, 9)},
        {"ten payloads", oneFrameOfTen, false, true, Range(1, 10)},
        {"two frames", {{1, 3000}, {2, 6000}}, false, true, {1, 2}},
        {"the 48 most recent of 60", sixty, false, true, Range(13, 60)},
        {"a window down to 13", {{1, 0}, {2, 0}, {60, 3000}}, false, true, {60}},
        {"out of order, a duplicate absorbed", {{5, 0}, {3, 0}, {5, 3000}, {4, 3000}}, false, true, {3, 4, 5}},
        {"numbers beyond 16 bits", {{65534, 0}, {65536, 3000}, {65535, 0}}, false, true, {65534, 65535, 65536}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A block is due at ten payloads or at two frames, whichever comes first; forcing skips
        // both limits.
        PayloadSetForFecEncoding set(10, 2);
        for (const auto& payload : c.payloads) {
            set.AddPayload(FecEncodingPayloadSetsMedia(payload.first, payload.second));
        }
        ASSERT_EQ(set.TryPreparePayloadBlock(c.forced), c.prepared);
        if (c.prepared) {
            EXPECT_EQ(Numbers(set.GetPreparedBlock()), c.block);
            set.ClearPreparedPayloadBlocks();
            // In the case of sixty, the twelve payloads too old for the block must be gone as
            // well, not only the 48 that were in it.
            EXPECT_TRUE(set.IsEmpty());
        }
    }
}

TEST(PayloadSetForFecEncodingTest, PayloadsAddedAfterAPreparationStartTheNextBlock) {
    PayloadSetForFecEncoding set(10, 2);
    set.AddPayload(FecEncodingPayloadSetsMedia(1, 0));
    set.AddPayload(FecEncodingPayloadSetsMedia(2, 3000));
    ASSERT_TRUE(set.TryPreparePayloadBlock(false));
    // The frames counted so far were used: one more frame alone prepares nothing.
    set.ClearPreparedPayloadBlocks();
    set.AddPayload(FecEncodingPayloadSetsMedia(3, 6000));
    EXPECT_FALSE(set.TryPreparePayloadBlock(false));
    // The largest number is available although no block could be prepared: payload 3 stays in the
    // set and waits for the next one.
    EXPECT_EQ(set.GetLargestSequenceNumber(), 3u);
    set.AddPayload(FecEncodingPayloadSetsMedia(4, 9000));
    ASSERT_TRUE(set.TryPreparePayloadBlock(false));
    // Packets 1 and 2 are still within 47 numbers of 4, so only the earlier clearing keeps them
    // from being protected a second time.
    EXPECT_EQ(Numbers(set.GetPreparedBlock()), (std::vector<uint64_t>{3, 4}));
}

TEST(PayloadSetForFecEncodingTest, TheLargestNumberOfAnEmptySetIsAnError) {
    tavrin::test::CapturingLogSink logs;
    PayloadSetForFecEncoding set(10, 2);
    // Forcing lifts the limits but cannot make a block out of nothing, so an empty set still
    // reports false.
    EXPECT_FALSE(set.TryPreparePayloadBlock(true));
    try {
        set.GetLargestSequenceNumber();
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        // Searches for the text instead of comparing the whole message, so anything the exception
        // puts around it does not matter.
        EXPECT_NE(
            std::string(exception.what()).find("Attempting to call GetLargestSequenceNumber on an empty payload set"),
            std::string::npos);
    }
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
