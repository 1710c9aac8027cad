/*
 * Declares the handle of a rate-regulating stage, which exposes its streams, its options and an
 * observable of the queued media time. All members except the playback state are const after
 * construction. The state is atomic, so reading it needs no lock, while setting it may call out to
 * the handler.
 */
#pragma once

#include "Media/Stream/Exporting/IRateRegulator.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// The regulator over its subscription and origin; the pipeline and its pacing thread live as long
// as the subscription. Playback-state changes run the handler on the caller's thread.
class RateRegulator final : public IRateRegulator {
public:
    using PlaybackStateHandler = std::function<void(RateRegulatorPlaybackState)>;

    // The handler must be callable, as it is invoked without a test on the first real state
    // change.
    RateRegulator(const Options& options, const std::shared_ptr<webrtc::IStreamSubscription>& inputStreamSubscription,
                  const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin,
                  const std::shared_ptr<DurationObservable>& queuedMediaTimeObservable,
                  PlaybackStateHandler playbackStateHandler);

    void Print(std::ostream* stream) const override;
    std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const override { return inputStreamSubscription_; }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return outputStreamOrigin_; }
    std::shared_ptr<DurationObservable> GetTotalMediaTimeDifferenceOfQueuedPayloadsObservable() const override {
        return queuedMediaTimeObservable_;
    }
    // Refers to the member, so the reference ends with this object.
    const Options& GetOptions() const override { return options_; }
    void SetPlaybackState(RateRegulatorPlaybackState state) override;
    // Called from inside the handler, this already returns the new state, unless another thread
    // has changed it since.
    RateRegulatorPlaybackState GetPlaybackState() const override { return playbackState_.load(); }

private:
    const Options options_;
    const std::shared_ptr<webrtc::IStreamSubscription> inputStreamSubscription_;
    const std::shared_ptr<webrtc::IStreamOrigin> outputStreamOrigin_;
    const std::shared_ptr<DurationObservable> queuedMediaTimeObservable_;
    const PlaybackStateHandler playbackStateHandler_;
    // Starts as playing without telling the handler, so the pacing side must start out playing
    // too. A first call with kPlaying is therefore ignored.
    std::atomic<RateRegulatorPlaybackState> playbackState_{RateRegulatorPlaybackState::kPlaying};
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
