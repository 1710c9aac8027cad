/*
 * Buffers audio payloads between one pushing thread and a reader that asks for arbitrary byte
 * counts. TryPush stores a whole entry in the ring and then raises bytesAvailable_. TryCopyTo
 * checks that counter, may discard late bytes through SkipLateAudio, and copies through Take,
 * which pulls entries out of the ring with EnsureCurrent. The entry being read lives outside the
 * ring in current_, and currentBytesLeft_ counts its unread tail, so a read can stop in the middle
 * of an entry.
 */
#include "Media/Audio/AudioPlaybackQueue.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/Payload.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tavrin {
namespace media {
namespace audio {

AudioPlaybackQueue::AudioPlaybackQueue(size_t capacity) : AudioPlaybackQueue(capacity, nullptr, 1) {}

// A null clock turns late-audio skipping off. The frame size is raised to at least 1 because
// SkipLateAudio uses it as a divisor.
AudioPlaybackQueue::AudioPlaybackQueue(size_t capacity, std::shared_ptr<const environment::ITimeProvider> clock,
                                       size_t bytesPerFrame)
    : clock_(std::move(clock)),
      bytesPerFrame_(std::max<size_t>(bytesPerFrame, 1)),
      ring_(std::max<size_t>(capacity, 1)) {}

size_t AudioPlaybackQueue::CapacityForFramesPerSecond(uint64_t framesPerSecond) {
    if (framesPerSecond == 0) {
        return 1;
    }
    TAVRIN_CHECK(framesPerSecond <= kMaxFramesPerSecond, "Frame rate ["
                                                             << framesPerSecond << "] is above the largest supported ["
                                                             << kMaxFramesPerSecond << "] frames per second");
    // Whole microseconds per frame, which must not truncate to zero because the next line divides
    // by it. At 100 frames per second this gives 10000 and so 20 entries; at 3 it gives 333333,
    // and the resulting zero entries are raised to 1.
    const uint64_t frameDuration = 1000000 / framesPerSecond;
    return std::max<size_t>(static_cast<size_t>(200000 / frameDuration), 1);
}

bool AudioPlaybackQueue::TryPush(const std::shared_ptr<pipeline::Payload>& payload) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(producerThread_, "TryPush");
    const auto& data = payload->GetMediaData();
    const size_t size = data->GetSize();
    if (!ring_.push(PlaybackData{data, size, payload->GetTimeStamp().count(), payload->GetDuration().count()})) {
        return false;
    }
    // Raised only after the push succeeded, so a reader that sees these bytes also finds their
    // entry in the ring.
    bytesAvailable_.fetch_add(size, std::memory_order_acq_rel);
    return true;
}

bool AudioPlaybackQueue::TryCopyTo(void* destination, size_t numberOfBytes) {
    // A push during the read can only raise the counter, so this snapshot is a lower bound on what
    // can be taken.
    const size_t available = bytesAvailable_.load(std::memory_order_acquire);
    if (available < numberOfBytes) {
        return false;
    }
    const size_t skipped = clock_ && numberOfBytes > 0 ? SkipLateAudio(numberOfBytes, available) : 0;
    Take(static_cast<uint8_t*>(destination), numberOfBytes);
    bytesAvailable_.fetch_sub(skipped + numberOfBytes, std::memory_order_acq_rel);
    return true;
}

void AudioPlaybackQueue::EnsureCurrent() {
    if (currentBytesLeft_ > 0) {
        return;
    }
    PlaybackData next;
    const bool popped = ring_.pop(next);
    TAVRIN_CHECK_AT_LEVEL(popped, ::tavrin::logging::LogLevel::Warn,
                          "Programming error: Unable to pop element from queue");
    current_ = std::move(next);
    // An empty entry leaves this at zero, so callers loop until they reach an entry with bytes.
    currentBytesLeft_ = current_.size;
}

void AudioPlaybackQueue::Take(uint8_t* target, size_t numberOfBytes) {
    size_t taken = 0;
    while (taken < numberOfBytes) {
        EnsureCurrent();
        const size_t length = std::min(numberOfBytes - taken, currentBytesLeft_);
        if (target != nullptr) {
            memory::BufferUtilities::CopyIBuffer(target, taken, current_.buffer, current_.size - currentBytesLeft_,
                                                 length);
        }
        currentBytesLeft_ -= length;
        taken += length;
    }
}

size_t AudioPlaybackQueue::SkipLateAudio(size_t numberOfBytes, size_t available) {
    // Empty entries hold no time of their own.
    while (currentBytesLeft_ == 0) {
        // Ends because TryCopyTo calls this only when a non-zero number of bytes is available, so
        // a non-empty entry is still queued.
        EnsureCurrent();
    }
    const PlaybackData& head = current_;
    if (head.timeStamp == pipeline::Payload::kTimeStampNotSet.count() || head.duration <= 0) {
        return 0;
    }
    // How far the oldest byte's playback time lies behind the read's length and the margin, at this
    // entry's rate.
    const int64_t now = clock_->GetSteadyClockTimePoint().time_since_epoch().count();
    const double perByte = static_cast<double>(head.duration) / static_cast<double>(head.size);
    const double oldest =
        static_cast<double>(head.timeStamp) + perByte * static_cast<double>(head.size - currentBytesLeft_);
    const double late = static_cast<double>(now) - oldest - perByte * static_cast<double>(numberOfBytes) -
                        static_cast<double>(kLateAudioMargin.count());
    if (late <= 0) {
        return 0;
    }
    // Skipping is capped here so that the requested read can still be filled afterwards.
    const size_t spare = available - numberOfBytes;
    const auto lateBytes = static_cast<size_t>(std::min(late / perByte, static_cast<double>(spare)));
    // Rounds down to whole frames so that the read stays frame-aligned. With 10 time units per
    // byte, a lateness of 3050 gives 305 bytes, or 304 for 4-byte frames.
    const size_t skipped = lateBytes - lateBytes % bytesPerFrame_;
    if (skipped > 0) {
        Take(nullptr, skipped);
        bytesSkipped_.fetch_add(skipped, std::memory_order_relaxed);
    }
    return skipped;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
