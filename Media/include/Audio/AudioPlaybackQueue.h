#pragma once

#include "Common/Threading/ThreadAsserter.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <cstddef>
#include <memory>

namespace tavrin {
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
class AudioPlaybackQueue final {
public:
    static constexpr uint64_t kMaxFramesPerSecond = 1000000;

    // The most payloads that can wait, at least 1.
    explicit AudioPlaybackQueue(size_t capacity);

    // The whole frames in 200 ms at that frame rate, at least 1; 1 for a rate of 0. Throws
    // TavrinException above kMaxFramesPerSecond, where a frame lasts less than a microsecond.
    static size_t CapacityForFramesPerSecond(uint64_t framesPerSecond);

    // False, and nothing changes, when the queue is full.
    bool TryPush(const std::shared_ptr<pipeline::Payload>& payload);
    // Copies exactly numberOfBytes, or nothing and false when fewer are queued.
    bool TryCopyTo(void* destination, size_t numberOfBytes);
    size_t GetNumberOfBytesAvailable() const { return bytesAvailable_.load(std::memory_order_acquire); }

private:
    struct PlaybackData {
        std::shared_ptr<const memory::IBuffer> buffer;
        size_t size = 0;
    };

    threading::ThreadAsserter producerThread_;
    boost::lockfree::spsc_queue<PlaybackData> ring_;
    PlaybackData current_;
    size_t currentBytesLeft_ = 0;
    std::atomic<size_t> bytesAvailable_{0};
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
