/*
 * Implements the handle of a rate-regulating stage: construction, printing and the playback-state
 * change. A new state is stored first and then passed to a handler supplied at construction, which
 * links this object to the pacing side.
 */
#include "Stream/Exporting/RateRegulator.h"

#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::ostream& operator<<(std::ostream& stream, const IRateRegulator::Options& options) {
    // Flags are written as 1 or 0, whatever the stream's boolalpha setting.
    return stream << "IRateRegulator::Options[playoutTiming=" << options.playoutTiming
                  << ", enableReordering=" << (options.enableReordering ? 1 : 0)
                  << ", performPeriodicRebasing=" << (options.performPeriodicRebasing ? 1 : 0) << "]";
}

RateRegulator::RateRegulator(const Options& options,
                             const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription,
                             const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin,
                             const std::shared_ptr<DurationObservable>& queuedMediaTimeObservable,
                             PlaybackStateHandler playbackStateHandler)
    : options_(options),
      inputStreamSubscription_(inputStreamSubscription),
      outputStreamOrigin_(outputStreamOrigin),
      queuedMediaTimeObservable_(queuedMediaTimeObservable),
      playbackStateHandler_(std::move(playbackStateHandler)) {}

// Needs non-null streams. The state is loaded once, so the text shows a snapshot that another
// thread may change right after.
void RateRegulator::Print(std::ostream* stream) const {
    *stream << "RateRegulator[options=" << options_ << ", inputStreamSubscription=" << *inputStreamSubscription_
            << ", outputStreamOrigin=" << *outputStreamOrigin_ << ", playbackState=" << playbackState_.load() << "]";
}

void RateRegulator::SetPlaybackState(RateRegulatorPlaybackState state) {
    // Exchanging in one atomic step means that when two threads set the same new state, only one
    // sees the old value and runs the handler. Setting the current state again does nothing.
    if (playbackState_.exchange(state) == state) {
        return;
    }
    playbackStateHandler_(state);
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
