#pragma once

#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Media/Stream/Exporting/RateRegulatorPlaybackState.h"
#include "Media/Stream/Exporting/RateRegulatorPlayoutTiming.h"

#include <chrono>
#include <exception>
#include <memory>
#include <ostream>

namespace tavrin {
namespace webrtc {
class IStreamOrigin;
class IStreamSubscription;
}  // namespace webrtc
namespace media {
namespace stream {
namespace exporting {

// Releases the payloads of an input stream at their real-time rate, as a new stream.
class IRateRegulator : public system::IPrintable {
public:
    struct Options {
        RateRegulatorPlayoutTiming playoutTiming = RateRegulatorPlayoutTiming::kTimestamp;
        bool enableReordering = false;
        bool performPeriodicRebasing = false;
    };
    using DurationObservable = observable::IObservable<std::chrono::microseconds, std::exception>;

    ~IRateRegulator() override = default;

    virtual std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const = 0;
    virtual std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const = 0;
    // The media time waiting to be paced (largest minus smallest time stamp queued), after every
    // change of the queue; completes at once with immediate timing.
    virtual std::shared_ptr<DurationObservable> GetTotalMediaTimeDifferenceOfQueuedPayloadsObservable() const = 0;
    virtual const Options& GetOptions() const = 0;
    // Acts on the caller's thread when the state changes; the same state again does nothing.
    virtual void SetPlaybackState(RateRegulatorPlaybackState state) = 0;
    virtual RateRegulatorPlaybackState GetPlaybackState() const = 0;
};

std::ostream& operator<<(std::ostream& stream, const IRateRegulator::Options& options);

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
