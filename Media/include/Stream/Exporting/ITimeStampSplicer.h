#pragma once

#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"

#include <cstdint>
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

// Splices the time-stamp runs of an input stream into one media time line that never goes back,
// derives RTP time stamps from it and publishes the RTP time stamp at which each run starts.
class ITimeStampSplicer : public system::IPrintable {
public:
    struct Options {
        // Pre-roll and post-roll payloads stand still on the RTP time line.
        bool enablePerPostRollProcessing = false;
        // The splicing filter checks that payloads arrive on one thread.
        bool enableThreadAsserter = false;
    };
    using RtpTimeStampObservable = observable::IObservable<uint64_t, std::exception>;

    ~ITimeStampSplicer() override = default;

    virtual std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const = 0;
    virtual std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const = 0;
    // One value per time-stamp run, on the payload thread; a late subscriber gets the latest.
    virtual std::shared_ptr<RtpTimeStampObservable> GetRtpTimeStampAtTimeBaseObservable() const = 0;
    // The next payload starts a new time-stamp run.
    virtual void Reset() = 0;
    virtual const Options& GetOptions() const = 0;
};

std::ostream& operator<<(std::ostream& stream, const ITimeStampSplicer::Options& options);

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
