// The pull side of audio playback: pushed payloads read back as a byte stream in chunks of any size,
// the render device that feeds it, and the registry of pull sources.
#include "Media/Audio/AudioPlaybackQueue.h"
#include "Media/Audio/AudioPullSourceRegistry.h"
#include "Media/Audio/RenderDeviceToAudioPullSourceAdapter.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using Bytes = std::vector<uint8_t>;

std::shared_ptr<pipeline::Payload> Pcm(const Bytes& bytes, pipeline::MediaType type = pipeline::MediaType::kAudio,
                                       std::chrono::microseconds playbackTime = pipeline::Payload::kTimeStampNotSet,
                                       std::chrono::microseconds duration = std::chrono::microseconds::zero()) {
    const memory::BufferFactory factory;
    auto buffer = factory.CreateBuffer(bytes.size(), factory.CalculateBufferCapacity(bytes.size()));
    if (!bytes.empty()) {
        std::memcpy(buffer->GetDirectPointer(0, bytes.size())->GetPointer(), bytes.data(), bytes.size());
    }
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaProtocol(pipeline::MediaProtocol::kPcm)
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .WithTimeStamp(playbackTime)
        .WithDuration(duration)
        .BuildPayload();
}

// Bytes counting up from a first value.
Bytes Counting(uint8_t first, size_t count) {
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(AudioPlaybackQueueTest, ReadsPushedPayloadsAsOneStreamInChunksOfAnySize) {
    AudioPlaybackQueue queue(4);
    ASSERT_TRUE(queue.TryPush(Pcm(Counting(0, 100))));
    Bytes out(100, 0xEE);
    EXPECT_TRUE(queue.TryCopyTo(out.data(), 60));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 60), Counting(0, 60));
    EXPECT_FALSE(queue.TryCopyTo(out.data(), 60));
    EXPECT_EQ(queue.GetNumberOfBytesAvailable(), 40U);
    EXPECT_TRUE(queue.TryCopyTo(out.data(), 40));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 40), Counting(60, 40));

    // Two payloads and an empty one between them make one read.
    ASSERT_TRUE(queue.TryPush(Pcm(Counting(0, 30))));
    ASSERT_TRUE(queue.TryPush(Pcm({})));
    ASSERT_TRUE(queue.TryPush(Pcm(Counting(30, 50))));
    EXPECT_TRUE(queue.TryCopyTo(out.data(), 80));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 80), Counting(0, 80));
    EXPECT_EQ(queue.GetNumberOfBytesAvailable(), 0U);
    EXPECT_TRUE(queue.TryCopyTo(out.data(), 0));
}

TEST(AudioPlaybackQueueTest, AFullQueueRefusesUntilTheReaderTakesAnEntry) {
    AudioPlaybackQueue queue(1);
    EXPECT_TRUE(queue.TryPush(Pcm(Counting(0, 10))));
    EXPECT_FALSE(queue.TryPush(Pcm(Counting(10, 10))));
    Bytes out(4);
    ASSERT_TRUE(queue.TryCopyTo(out.data(), 4));
    // The first entry is the reader's now, with bytes still unread: there is room again.
    EXPECT_TRUE(queue.TryPush(Pcm(Counting(10, 10))));
    Bytes rest(16);
    ASSERT_TRUE(queue.TryCopyTo(rest.data(), 16));
    EXPECT_EQ(rest, Counting(4, 16));
}

TEST(AudioPlaybackQueueTest, CapacityHoldsTheWholeFramesOf200Milliseconds) {
    struct Case {
        uint64_t framesPerSecond;
        size_t capacity;
    };
    // 44.1 kHz in frames of 512: 86 frames per second, frames of 11627 us, 17 in 200 ms.
    const std::vector<Case> cases{{0, 1}, {1, 1}, {4, 1}, {5, 1}, {50, 10}, {86, 17}, {100, 20}, {1000000, 200000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.framesPerSecond);
        EXPECT_EQ(AudioPlaybackQueue::CapacityForFramesPerSecond(c.framesPerSecond), c.capacity);
    }
    EXPECT_THROW(AudioPlaybackQueue::CapacityForFramesPerSecond(1000001), system::TavrinException)
        << "a frame shorter than a microsecond would divide by zero";
}

TEST(AudioPlaybackQueueTest, OneProducerAndTheAudioThreadShareTheQueue) {
    const auto queue = std::make_shared<AudioPlaybackQueue>(10);
    constexpr size_t kPayloads = 2000;
    constexpr size_t kPayloadSize = 64;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (size_t index = 0; index < kPayloads;) {
            if (queue->TryPush(Pcm(Counting(static_cast<uint8_t>(index * kPayloadSize), kPayloadSize)))) {
                ++index;
            } else {
                std::this_thread::yield();
            }
        }
        done = true;
    });
    // The reader pulls 48-byte cycles, as a device with its own period would.
    Bytes all;
    Bytes cycle(48);
    while (all.size() < kPayloads * kPayloadSize - kPayloads * kPayloadSize % 48) {
        if (queue->TryCopyTo(cycle.data(), cycle.size())) {
            all.insert(all.end(), cycle.begin(), cycle.end());
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(done);
    for (size_t index = 0; index < all.size(); ++index) {
        ASSERT_EQ(all[index], static_cast<uint8_t>(index)) << index;
    }
}

// Audio of 10 bytes a millisecond in payloads of 10 ms, each payload's bytes its own number.
constexpr size_t kBytesPerMs = 10;
constexpr int64_t kPayloadMs = 10;

std::shared_ptr<pipeline::Payload> Timed(uint8_t index, int64_t playbackMs = -1) {
    return Pcm(Bytes(kPayloadMs * kBytesPerMs, index), pipeline::MediaType::kAudio,
               std::chrono::milliseconds(playbackMs < 0 ? index * kPayloadMs : playbackMs),
               std::chrono::milliseconds(kPayloadMs));
}

// With a clock, a read first drops the audio that plays later than the read's length and the margin allow,
// in whole frames (here of 4 bytes) and never below one read; without one, or without time stamps, nothing
// is dropped.
TEST(AudioPlaybackQueueTest, AReadSkipsAudioPlayingLaterThanItsLengthAndTheMarginAllow) {
    struct Case {
        const char* what;
        bool clocked;
        bool timed;
        size_t payloads;
        int64_t nowUs;
        size_t read;
        size_t firstByteRead;  // offset in the stream of the first byte read
    };
    // The margin is 10 ms; a read of 20 bytes lasts 2 ms.
    const std::vector<Case> cases{
        {"on time", true, true, 5, 0, 20, 0},
        {"late within the read's length and the margin", true, true, 5, 12000, 20, 0},
        {"late by 40 ms: skipped to the byte 12 ms old", true, true, 5, 40000, 20, 280},
        {"late by 40.5 ms: in whole frames", true, true, 5, 40500, 20, 284},
        {"late, but one read's length kept", true, true, 2, 1000000, 60, 140},
        {"late, with no more than a read queued", true, true, 1, 1000000, 100, 0},
        {"late, no clock", false, true, 5, 40000, 20, 0},
        {"late, no time stamps", true, false, 5, 40000, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(0);
        AudioPlaybackQueue queue(8, c.clocked ? clock : nullptr, 4);
        Bytes stream;
        for (size_t index = 0; index < c.payloads; ++index) {
            const auto payload = c.timed ? Timed(static_cast<uint8_t>(index))
                                         : Pcm(Bytes(kPayloadMs * kBytesPerMs, static_cast<uint8_t>(index)));
            ASSERT_TRUE(queue.TryPush(payload));
            stream.insert(stream.end(), kPayloadMs * kBytesPerMs, static_cast<uint8_t>(index));
        }
        clock->Advance(std::chrono::microseconds(c.nowUs));
        Bytes out(c.read);
        ASSERT_TRUE(queue.TryCopyTo(out.data(), c.read));
        EXPECT_EQ(out, Bytes(stream.begin() + c.firstByteRead, stream.begin() + c.firstByteRead + c.read));
        EXPECT_EQ(queue.GetNumberOfBytesSkipped(), c.firstByteRead);
        EXPECT_EQ(queue.GetNumberOfBytesAvailable(), stream.size() - c.firstByteRead - c.read);
    }
}

// The audio thread pulls 5 ms every 5 ms while the payloads are rendered at their playback times; the
// producer stalls for 100 ms, so the playback runs dry, and then renders what it held back at once.
// Without a clock the silence played stays as a delay; with one the playout comes back to within a
// read's length and the margin of the payloads' playback times.
TEST(AudioPlaybackQueueTest, AfterRunningDryThePlayoutComesBackInStepWithThePlaybackTimes) {
    constexpr size_t kRead = 5 * kBytesPerMs;
    for (const bool clocked : {false, true}) {
        SCOPED_TRACE(clocked ? "clocked" : "without a clock");
        const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(0);
        AudioPlaybackQueue queue(40, clocked ? clock : nullptr, 1);
        size_t next = 0;
        size_t reads = 0;
        size_t underflows = 0;
        int64_t lastLagMs = 0;
        Bytes out(kRead);
        for (int64_t now = 0; now < 600; now += 5) {
            clock->Advance(std::chrono::milliseconds(now == 0 ? 0 : 5));
            const bool stalled = now >= 200 && now < 300;
            while (!stalled && static_cast<int64_t>(next) * kPayloadMs <= now) {
                ASSERT_TRUE(queue.TryPush(Timed(static_cast<uint8_t>(next))));
                ++next;
            }
            if (queue.GetNumberOfBytesAvailable() < kRead) {
                ++underflows;
                continue;
            }
            ASSERT_TRUE(queue.TryCopyTo(out.data(), kRead));
            ++reads;
            // The stream is contiguous from time 0: the first byte read plays at its place in it.
            const auto first = static_cast<int64_t>(queue.GetNumberOfBytesSkipped() + (reads - 1) * kRead);
            ASSERT_EQ(out.front(), static_cast<uint8_t>(first / static_cast<int64_t>(kBytesPerMs) / kPayloadMs));
            lastLagMs = now - first / static_cast<int64_t>(kBytesPerMs);
        }
        EXPECT_GE(underflows, 10U) << "the playback ran dry";
        if (clocked) {
            EXPECT_LE(lastLagMs, 5 + 10);
            EXPECT_GT(queue.GetNumberOfBytesSkipped(), 0U);
        } else {
            EXPECT_GE(lastLagMs, 90);
        }
    }
}

TEST(RenderDeviceToAudioPullSourceAdapterTest, RendersAudioIntoTheQueueAndNothingElse) {
    const auto queue = std::make_shared<AudioPlaybackQueue>(1);
    RenderDeviceToAudioPullSourceAdapter adapter(queue, nullptr, nullptr);
    adapter.Render(Pcm(Counting(0, 8), pipeline::MediaType::kVideo));
    EXPECT_EQ(adapter.GetNumberOfBytesAvailable(), 0U);
    adapter.Render(Pcm(Counting(0, 8)));
    adapter.Render(Pcm(Counting(8, 8)));  // full: dropped
    EXPECT_EQ(adapter.GetNumberOfBytesAvailable(), 8U);
    Bytes out(8);
    EXPECT_TRUE(adapter.TryCopyTo(out.data(), 8));
    EXPECT_EQ(out, Counting(0, 8));
    EXPECT_EQ(adapter.GetRenderDeviceControls(), nullptr);
}

TEST(AudioPullSourceRegistryTest, HoldsSourcesWeaklyUntilTheirRegistrationIsDisposed) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto registry = std::make_shared<AudioPullSourceRegistry>(
        std::make_shared<const event::EventHandlerFactory>(disposables), disposables);
    size_t changes = 0;
    const auto listening = registry->pullSourcesChangedEvent->AddListener(
        [&changes] {
            ++changes;
            return true;
        },
        "");
    auto first = std::make_shared<RenderDeviceToAudioPullSourceAdapter>(std::make_shared<AudioPlaybackQueue>(1),
                                                                        nullptr, nullptr);
    const auto second = std::make_shared<RenderDeviceToAudioPullSourceAdapter>(std::make_shared<AudioPlaybackQueue>(1),
                                                                               nullptr, nullptr);
    auto firstRegistration = registry->RegisterPullSource(first);
    const auto secondRegistration = registry->RegisterPullSource(second);
    EXPECT_EQ(changes, 2U);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        auto again = registry->RegisterPullSource(second);
        EXPECT_EQ(expected.CountContaining("Attempting to insert same audio pull source more than once"), 1U);
        again.reset();
    }
    EXPECT_EQ(changes, 2U);
    EXPECT_EQ(registry->GetRegisteredPullSources().size(), 2U);

    first.reset();
    const auto sources = registry->GetRegisteredPullSources();
    ASSERT_EQ(sources.size(), 2U);
    EXPECT_EQ(static_cast<size_t>(sources[0].expired()) + static_cast<size_t>(sources[1].expired()), 1U);
    firstRegistration.reset();
    EXPECT_EQ(changes, 3U);
    ASSERT_EQ(registry->GetRegisteredPullSources().size(), 1U);
    EXPECT_EQ(registry->GetRegisteredPullSources()[0].lock(), second);
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
