#pragma once

#include "Common/Observable/ISubject.h"
#include "Common/System/IPrintable.h"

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

// Flags the payloads of an input stream that lie before the pre-roll offset (PreRoll) or after offset
// plus segment duration (PostRoll) of their segment, as a new stream. The window's two values may be
// pushed from any thread and apply from the next segment start.
class IPrePostRollFlagger : public system::IPrintable {
public:
    struct Options {};
    using DurationSubject = observable::ISubject<std::chrono::microseconds, std::exception>;

    ~IPrePostRollFlagger() override = default;

    virtual std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const = 0;
    virtual std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const = 0;
    virtual std::shared_ptr<DurationSubject> GetPreRollOffsetFromSegmentStartSubject() const = 0;
    virtual std::shared_ptr<DurationSubject> GetSegmentDurationSubject() const = 0;
    // The next payload starts a new segment.
    virtual void Reset() = 0;
    virtual const Options& GetOptions() const = 0;
};

std::ostream& operator<<(std::ostream& stream, const IPrePostRollFlagger::Options& options);

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
