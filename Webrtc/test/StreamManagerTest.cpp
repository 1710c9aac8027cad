/*
 * Checks how the stream manager numbers streams, finds them by identifier and forgets them.
 * Origins come from CreateStream or are put in with InsertStream, and their entries go away when
 * they are closed, released or removed by hand. Inconsistent calls, such as a second insert under
 * one identifier, are reported as debug assertions, which the tests collect and in two cases
 * count. The last test runs lookups on one thread while another creates and tears down origins.
 */
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Stream.h"
#include "WebrtcTest/FakeSwitchingStreamStrategy.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::rtp::StreamIdentifier;
using tavrin::test::ExpectedDebugAssertions;

// GoogleTest builds a new fixture for each test, so the services and their identifier counter
// start afresh and a test may rely on exact numbers.
class StreamManagerTest : public ::testing::Test {
protected:
    StreamTestServices services_;
};

TEST_F(StreamManagerTest, StreamsAndSubscriptionsDrawFromOneCounter) {
    auto origin = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    auto strategy = std::make_shared<FakeSwitchingStreamStrategy>(services_.eventHandlerFactory);
    // Takes two numbers, because the object is an origin and a subscription at once: 2 as stream
    // identifier and 3 as subscription identifier. The plain subscription made next therefore gets
    // 4. Changing the order of these creations changes the expected values.
    auto switching = services_.streamFactory->CreateSwitchingStreamOrigin(strategy, services_.logger, boost::none);
    auto subscription = services_.streamManager->SubscribeToStream(origin);
    EXPECT_EQ(origin->GetStreamId(), StreamIdentifier(1));
    EXPECT_EQ(switching->GetStreamId(), StreamIdentifier(2));
    EXPECT_EQ(std::dynamic_pointer_cast<IStreamSubscription>(switching)->GetStreamSubscriptionId().GetValue(), 3U);
    EXPECT_EQ(subscription->GetStreamSubscriptionId().GetValue(), 4U);
}

TEST_F(StreamManagerTest, TheCounterRefusesToWrapOntoIdentifiersInUse) {
    // Starts at the largest 32-bit value, which is still handed out once. The next call must
    // throw, since wrapping round would give out numbers that live streams may hold, and a failed
    // call must not reset the counter.
    StreamIdGenerator generator(std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(generator.Next(), std::numeric_limits<uint32_t>::max());
    EXPECT_THROW(generator.Next(), system::TavrinException);
    EXPECT_THROW(generator.Next(), system::TavrinException) << "stays exhausted";
}

TEST_F(StreamManagerTest, CreatedStreamsAreFoundUntilClosedOrReleased) {
    auto& manager = *services_.streamManager;
    auto closed = manager.CreateStream(services_.AudioSdp());
    auto released = manager.CreateStream(services_.AudioSdp());
    std::shared_ptr<IStreamOrigin> found;
    ASSERT_TRUE(manager.TryGetStream(closed->GetStreamId(), &found));
    EXPECT_EQ(found, closed);

    // A second reference to the same origin, put into the output so that a miss which cleared or
    // replaced it would be noticed.
    auto sentinel = released;
    found = sentinel;
    EXPECT_FALSE(manager.TryGetStream(StreamIdentifier(1000), &found));
    EXPECT_EQ(found, sentinel) << "a miss leaves the result alone";

    // Saved now because the origin behind released is about to be destroyed.
    const auto closedId = closed->GetStreamId();
    const auto releasedId = released->GetStreamId();
    // The two ways out differ: this origin is removed by Close while the test still holds it, the
    // other by losing its last reference. For that, released, sentinel and found must all be
    // reset, as each of them keeps it alive.
    closed->Close();
    released.reset();
    sentinel.reset();
    found.reset();
    // A failed lookup of an entry that is still stored would be reported: none may be.
    EXPECT_FALSE(manager.TryGetStream(closedId, &found));
    EXPECT_FALSE(manager.TryGetStream(releasedId, &found));
}

TEST_F(StreamManagerTest, ARefusedDuplicateLeavesTheHoldersEntryInPlace) {
    auto& manager = *services_.streamManager;
    auto first = manager.CreateStream(services_.AudioSdp());
    // A second origin reporting the same identifier.
    auto twin = services_.streamFactory->CreateStreamOrigin(
        first->GetStreamId(), std::make_shared<Stream>(first->GetStreamId(), services_.AudioSdp(),
                                                       services_.eventHandlerFactory, services_.disposableFactory));
    {
        // Covers the insertion alone. The refused insert must give exactly one report and no
        // exception, and the block ends before the twin is closed.
        ExpectedDebugAssertions expected;
        manager.InsertStream(twin);
        EXPECT_EQ(expected.Count(), 1U);
    }
    std::shared_ptr<IStreamOrigin> found;
    ASSERT_TRUE(manager.TryGetStream(first->GetStreamId(), &found));
    EXPECT_EQ(found, first);

    // Closing and releasing are the two events that remove an entry, so both are tried on the
    // twin, which carries the identifier of first. Neither may remove an entry that belongs to
    // another origin.
    twin->Close();
    twin.reset();
    found.reset();
    ASSERT_TRUE(manager.TryGetStream(first->GetStreamId(), &found)) << "the refused origin removed the holder's entry";
    EXPECT_EQ(found, first);
}

TEST_F(StreamManagerTest, RemovingAnAbsentIdentifierIsReported) {
    auto origin = services_.streamManager->CreateStream(services_.AudioSdp());
    services_.streamManager->RemoveIStream(origin->GetStreamId());
    // Begins after the first removal, which is legitimate. The second removal and the one made by
    // Close each find no entry, which gives the count of 2.
    ExpectedDebugAssertions expected;
    services_.streamManager->RemoveIStream(origin->GetStreamId());
    origin->Close();  // its own removal finds nothing either
    EXPECT_EQ(expected.Count(), 2U);
}

TEST_F(StreamManagerTest, LookupsRacingWithTeardownNeverReturnAGoneOrigin) {
    auto& manager = *services_.streamManager;
    std::atomic<bool> done{false};
    // Stays 0 until the first origin exists; the reader then simply misses, as numbering starts at
    // 1.
    std::atomic<uint32_t> lastId{0};
    // The number of reports depends on thread timing, so it is not checked.
    ExpectedDebugAssertions expected;  // a lookup between the last release and the removal is reported
    std::thread reader([&] {
        while (!done.load()) {
            std::shared_ptr<IStreamOrigin> found;
            if (manager.TryGetStream(StreamIdentifier(lastId.load()), &found)) {
                EXPECT_NE(found, nullptr);
                // The origin stays usable while the lookup's reference holds it.
                EXPECT_NE(found->GetState(), static_cast<StreamStateType>(7));
            }
        }
    });
    const auto sdp = services_.AudioSdp();
    for (int i = 0; i < 2000; ++i) {
        auto origin = manager.CreateStream(sdp);
        lastId.store(origin->GetStreamId().GetValue());
        // Even rounds close the origin before dropping it, odd rounds just let the last reference
        // go at the end of the scope, so the reader races with both kinds of removal.
        if (i % 2 == 0) {
            origin->Close();
        }
    }
    // Must come before join, because the reader loops until it sees this flag.
    done.store(true);
    reader.join();
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
