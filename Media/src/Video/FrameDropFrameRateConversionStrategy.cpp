/*
 * Thins a stream of frames by comparing each frame's duration with the desired one, deriving a
 * keep ratio and passing only frames whose input sequence number is a multiple of it. The desired
 * duration is atomic and may change while frames pass. The ratio and the last output number are
 * plain members, so calls that process frames must not overlap.
 */
#include "FrameDropFrameRateConversionStrategy.h"

#include "Common/System/Checks.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <cmath>
#include <cstdlib>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;

// Rounds because durations are whole microseconds: 16667 gives 59.999, which must count as 60. The
// duration must not be 0.
uint64_t RoundedRate(int64_t frameDuration) {
    return static_cast<uint64_t>(std::llround(static_cast<double>(kMicrosecondsPerSecond) / frameDuration));
}

}  // namespace

// The division truncates, so 30 frames per second are stored as 33333 microseconds.
FrameDropFrameRateConversionStrategy::FrameDropFrameRateConversionStrategy(
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory, uint64_t desiredFramesPerSecond)
    : payloadFactory_(payloadFactory),
      desiredFrameDuration_(
          desiredFramesPerSecond == 0 ? 0 : kMicrosecondsPerSecond / static_cast<int64_t>(desiredFramesPerSecond)) {}

void FrameDropFrameRateConversionStrategy::Print(std::ostream* stream) const {
    const int64_t duration = desiredFrameDuration_.load(std::memory_order_acquire);
    *stream << "FrameDropFrameRateConversionStrategy[DesiredFramesPerSecond="
            << (duration <= 0 ? 0 : RoundedRate(duration)) << "Hz"
            << "]";
}

void FrameDropFrameRateConversionStrategy::ProcessFrame(const std::shared_ptr<pipeline::Payload>& payload,
                                                        const EmitFunction& emit) {
    // Read once, so that a concurrent change cannot give one frame two different targets.
    const int64_t desired = desiredFrameDuration_.load(std::memory_order_acquire);
    const int64_t duration = payload->GetDuration().count();
    const auto emitRenumbered = [&](bool withDesiredDuration) {
        // The first frame out keeps its own number and later ones count up from it: inputs 10, 12
        // and 14 leave as 10, 11 and 12.
        const uint64_t sequenceNumber =
            lastOutputSequenceNumber_ ? *lastOutputSequenceNumber_ + 1 : payload->GetSequenceNumber();
        lastOutputSequenceNumber_ = sequenceNumber;
        pipeline::PayloadBuilder builder(payload);
        builder.WithSequenceNumber(sequenceNumber);
        if (withDesiredDuration) {
            builder.WithDuration(std::chrono::microseconds(desired));
        }
        emit(builder.BuildPayload());
    };
    // A frame without a duration, or one already as long as desired, needs no thinning and resets
    // the ratio.
    if (duration == 0 || duration >= desired) {
        keepRatio_ = 1;
        emitRenumbered(false);
        return;
    }
    // Within the tolerance the ratio from earlier frames stays in force. Beyond it, 16667 against
    // a desired 33333 gives 60 / 30, a ratio of 2.
    if (std::llabs(duration - desired) > kToleranceMicroseconds) {
        const uint64_t incoming = duration < 0 ? 0 : RoundedRate(duration);
        const uint64_t wanted = RoundedRate(desired);
        TAVRIN_DEBUG_ASSERT(wanted != 0 && incoming % wanted == 0, [&] {
            char message[1024];
            std::snprintf(message, sizeof(message),
                          "Incoming framerate [%zu] has to be evenly divisible by the desired "
                          "output frame rate [%zu]",
                          static_cast<size_t>(incoming), static_cast<size_t>(wanted));
            return std::string(message);
        }());
        keepRatio_ = wanted == 0 ? 1 : incoming / wanted;
    }
    if (keepRatio_ < 2) {
        emitRenumbered(false);
        return;
    }
    // Selection goes by the input number, not the output one. A kept frame takes the desired
    // duration, as it also covers the time of the dropped ones.
    if (payload->GetSequenceNumber() % keepRatio_ == 0) {
        emitRenumbered(true);
    }
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
