#include "Media/Audio/AudioPlaybackQueue.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/Payload.h"

#include <algorithm>
#include <cstdint>

namespace tavrin {
namespace media {
namespace audio {

AudioPlaybackQueue::AudioPlaybackQueue(size_t capacity) : ring_(std::max<size_t>(capacity, 1)) {}

size_t AudioPlaybackQueue::CapacityForFramesPerSecond(uint64_t framesPerSecond) {
    if (framesPerSecond == 0) {
        return 1;
    }
    TAVRIN_CHECK(framesPerSecond <= kMaxFramesPerSecond, "Frame rate ["
                                                             << framesPerSecond << "] is above the largest supported ["
                                                             << kMaxFramesPerSecond << "] frames per second");
    const uint64_t frameDuration = 1000000 / framesPerSecond;
    return std::max<size_t>(static_cast<size_t>(200000 / frameDuration), 1);
}

bool AudioPlaybackQueue::TryPush(const std::shared_ptr<pipeline::Payload>& payload) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(producerThread_, "TryPush");
    const auto& data = payload->GetMediaData();
    const size_t size = data->GetSize();
    if (!ring_.push(PlaybackData{data, size})) {
        return false;
    }
    bytesAvailable_.fetch_add(size, std::memory_order_acq_rel);
    return true;
}

bool AudioPlaybackQueue::TryCopyTo(void* destination, size_t numberOfBytes) {
    if (bytesAvailable_.load(std::memory_order_acquire) < numberOfBytes) {
        return false;
    }
    auto* target = static_cast<uint8_t*>(destination);
    size_t copied = 0;
    while (copied < numberOfBytes) {
        if (currentBytesLeft_ == 0) {
            PlaybackData next;
            const bool popped = ring_.pop(next);
            TAVRIN_CHECK_AT_LEVEL(popped, ::tavrin::logging::LogLevel::Warn,
                                  "Programming error: Unable to pop element from queue");
            current_ = std::move(next);
            currentBytesLeft_ = current_.size;
            continue;
        }
        const size_t length = std::min(numberOfBytes - copied, currentBytesLeft_);
        memory::BufferUtilities::CopyIBuffer(target, copied, current_.buffer, current_.size - currentBytesLeft_,
                                             length);
        currentBytesLeft_ -= length;
        copied += length;
    }
    bytesAvailable_.fetch_sub(numberOfBytes, std::memory_order_acq_rel);
    return true;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
