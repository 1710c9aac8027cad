#pragma once

#include "Common/Threading/ThreadAsserter.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class IBuffer;
}  // namespace memory
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {
namespace audio {

// Turns pushed audio payloads into a byte stream read in chunks of any size. Lock-free, one
// producer thread (checked) and one consumer thread; the consumer side neither locks nor allocates.
//
// With a clock, the payloads' time stamps are their playback times on its steady clock, and a read
// first skips late audio: when the oldest byte's time lies further in the past than the read's own
// length plus kLateAudioMargin, the bytes played that much too late are dropped, in whole frames, as
// long as a whole read stays. So the silence an underflow plays, or a burst of audio released at once,
// does not delay the rest of the playout for good.
class AudioPlaybackQueue final {
public:
    static constexpr uint64_t kMaxFramesPerSecond = 1000000;
    static constexpr std::chrono::microseconds kLateAudioMargin{10000};

    // The most payloads that can wait, at least 1.
    explicit AudioPlaybackQueue(size_t capacity);
    // Audio in frames of bytesPerFrame (at least 1) on the clock's time line.
    AudioPlaybackQueue(size_t capacity, std::shared_ptr<const environment::ITimeProvider> clock, size_t bytesPerFrame);

    // The whole frames in 200 ms at that frame rate, at least 1; 1 for a rate of 0. Throws
    // TavrinException above kMaxFramesPerSecond, where a frame lasts less than a microsecond.
    static size_t CapacityForFramesPerSecond(uint64_t framesPerSecond);

    // False, and nothing changes, when the queue is full.
    bool TryPush(const std::shared_ptr<pipeline::Payload>& payload);
    // Copies exactly numberOfBytes, or nothing and false when fewer are queued.
    bool TryCopyTo(void* destination, size_t numberOfBytes);
    size_t GetNumberOfBytesAvailable() const { return bytesAvailable_.load(std::memory_order_acquire); }
    // Bytes dropped as late so far (any thread).
    uint64_t GetNumberOfBytesSkipped() const { return bytesSkipped_.load(std::memory_order_relaxed); }

private:
    struct PlaybackData {
        std::shared_ptr<const memory::IBuffer> buffer;
        size_t size = 0;
        int64_t timeStamp = 0;  // microseconds
        int64_t duration = 0;   // microseconds
    };

    // Makes the next entry current when the current one is used up.
    void EnsureCurrent();
    // Moves on numberOfBytes, copying them to target unless it is null.
    void Take(uint8_t* target, size_t numberOfBytes);
    // Drops late audio, keeping numberOfBytes of the available; returns what it dropped.
    size_t SkipLateAudio(size_t numberOfBytes, size_t available);

    const std::shared_ptr<const environment::ITimeProvider> clock_;
    const size_t bytesPerFrame_;
    threading::ThreadAsserter producerThread_;
    boost::lockfree::spsc_queue<PlaybackData> ring_;
    PlaybackData current_;
    size_t currentBytesLeft_ = 0;
    std::atomic<size_t> bytesAvailable_{0};
    std::atomic<uint64_t> bytesSkipped_{0};
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
