// The pull side of audio playback: pushed payloads read back as a byte stream in chunks of any size,
// the render device that feeds it, and the registry of pull sources.
#include "Media/Audio/AudioPlaybackQueue.h"
#include "Media/Audio/AudioPullSourceRegistry.h"
#include "Media/Audio/RenderDeviceToAudioPullSourceAdapter.h"

#include "CommonTest/ExpectedDebugAssertions.h"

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

std::shared_ptr<pipeline::Payload> Pcm(const Bytes& bytes, pipeline::MediaType type = pipeline::MediaType::kAudio) {
    const memory::BufferFactory factory;
    auto buffer = factory.CreateBuffer(bytes.size(), factory.CalculateBufferCapacity(bytes.size()));
    if (!bytes.empty()) {
        std::memcpy(buffer->GetDirectPointer(0, bytes.size())->GetPointer(), bytes.data(), bytes.size());
    }
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaProtocol(pipeline::MediaProtocol::kPcm)
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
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
