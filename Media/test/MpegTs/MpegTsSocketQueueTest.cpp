/*
 * Checks how a byte-bounded queue in front of a slow consumer drops payloads, and how it reports
 * the loss. One test builds the real thread filter around the size manager, blocks the consumer
 * inside its first payload and sends more than the bound holds. It then compares what arrives, the
 * drop count and the log. The other calls the size manager directly, without a thread, to pin down
 * its byte arithmetic and the text of its refusal.
 */
#include "MpegTs/MpegTsSocketQueueSizeManager.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ScopedLogThrottleClock.h"
#include "CommonTest/ThreadingTestServices.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace {

// The content of the buffer is not set; the tests look at the size and the sequence number alone.
std::shared_ptr<pipeline::Payload> SocketPayload(uint64_t sequenceNumber, size_t size) {
    auto data = memory::BufferFactory().CreateBuffer(size, size);
    return pipeline::PayloadBuilder()
        .WithMediaType(pipeline::MediaType::kUndefined)
        .WithMediaProtocol(pipeline::MediaProtocol::kMp2t)
        .WithSequenceNumber(sequenceNumber)
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(data))
        .BuildPayload();
}

// A socket reader that outruns a consumer held inside its first payload: the queue keeps the latest
// payloads its bound holds and drops the earliest, and the warning counts every payload lost.
TEST(MpegTsSocketQueueTest, AFastSenderLosesOnlyTheEarliestPayloadsAndTheWarningCountsThem) {
    constexpr size_t kPayloadSize = 1500;
    // The bound is given in bytes, so ten payloads of 1500 make 15000.
    constexpr size_t kHeld = 10;
    constexpr uint64_t kSent = 40;
    tavrin::test::ThreadingTestServices threads;
    tavrin::test::CapturingLogSink log;
    const auto sizeManager = std::make_shared<MpegTsSocketQueueSizeManager>(kHeld * kPayloadSize);
    const auto filter =
        pipeline::threading::ProducerConsumerThreadFilterBuilderFactory(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), threads.producerConsumerThreadFactory)
            .CreateBuilder()
            .SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
            .SetQueueSizeManager(sizeManager)
            .AddTag("mpegts-socket")
            .BuildFilter();
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<uint64_t> received;
    // Runs on the filter's worker thread. The wait gives up the mutex while it blocks, so the test
    // can take it to look at received. Once released is true, later payloads pass through without
    // blocking.
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow payload) {
        std::unique_lock<std::mutex> lock(mutex);
        received.push_back(payload->GetSequenceNumber());
        changed.notify_all();
        changed.wait(lock, [&released] { return released; });
    });
    filter->ApplyFilter(SocketPayload(0, kPayloadSize), sink);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Payload 0 has to be in the consumer before more are sent. If it were still queued it
        // would take one of the ten places and the numbers below would not hold.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&received] { return !received.empty(); }));
    }
    tavrin::test::ScopedLogThrottleClock throttle;
    for (uint64_t sequence = 1; sequence < kSent; ++sequence) {
        if (sequence + 1 == kSent) {
            // Moves the throttle clock on just before payload 39, the last one, so that its
            // warning is written with the final total instead of being held back.
            throttle.Advance(tavrin::test::ScopedLogThrottleClock::kPastAnyWindow);
        }
        filter->ApplyFilter(SocketPayload(sequence, kPayloadSize), sink);
    }
    // Payloads 1 to 39 meet a queue of ten, so 40 - 1 - 10 = 29 are lost. The count is stable here
    // because the consumer is still blocked.
    const uint64_t lost = kSent - 1 - kHeld;
    EXPECT_EQ(sizeManager->GetDroppedPayloadsCount(), lost);
    {
        std::unique_lock<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
        // One payload from before the block and the ten queued ones make 11. The sink notifies the
        // same condition variable for each.
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::seconds(10), [&received] { return received.size() == 1 + kHeld; }));
    }
    // The filter is stopped first because received is read below without the mutex.
    filter->Stop();
    std::vector<uint64_t> expected{0};
    // Payloads 30 to 39 follow payload 0; 1 to 29 are the dropped ones.
    for (uint64_t sequence = kSent - kHeld; sequence < kSent; ++sequence) {
        expected.push_back(sequence);
    }
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(log.Contains("[" + std::to_string(lost) + "] payloads dropped in all")) << "the last warning";
    EXPECT_TRUE(log.Contains("[1] payloads dropped in all")) << "the first warning";
}

TEST(MpegTsSocketQueueTest, CountsQueuedBytesAgainstItsBound) {
    MpegTsSocketQueueSizeManager manager(3000);
    // Builds a fresh message each time, so the removals below match the earlier messages by size
    // and not by identity.
    const auto message = [](size_t size) {
        pipeline::threading::ProducerConsumerThreadFilterMessage m;
        m.payloadWithSink = std::make_shared<pipeline::PayloadWithSink>(
            SocketPayload(0, size), pipeline::SharedPayloadSinkHandler([](pipeline::SharedPayloadFlow) {}));
        return m;
    };
    std::ostringstream reason;
    EXPECT_TRUE(manager.CanBufferMessage(message(1500), &reason));
    // The bound is inclusive: 1500 + 1500 fills the 3000 exactly and is still accepted.
    EXPECT_TRUE(manager.CanBufferMessage(message(1500), &reason));
    EXPECT_FALSE(manager.CanBufferMessage(message(1), &reason));
    // The stream holds this one text, so the two accepted messages before it wrote no reason.
    EXPECT_EQ(reason.str(),
              "MPEG-TS socket queue of [3000] bytes has no room for [1] more within [3000]; [1] "
              "payloads dropped in all");
    manager.OnMessagesRemovedFromBuffer({message(1500)});
    EXPECT_TRUE(manager.CanBufferMessage(message(1500), &reason));
    // A payload larger than the whole bound never queues.
    manager.OnMessagesRemovedFromBuffer({message(1500), message(1500)});
    EXPECT_FALSE(manager.CanBufferMessage(message(3001), &reason));
    // The refusals of 1 byte and of 3001 bytes count; the accepted and the removed messages do
    // not.
    EXPECT_EQ(manager.GetDroppedPayloadsCount(), 2u);
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
