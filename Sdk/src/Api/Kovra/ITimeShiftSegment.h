#pragma once

#include "Common/Observable/IObservable.h"
#include "Media/MediaStatus.h"
#include "Media/RenderDevicePlaybackStatus.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <exception>
#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// What a time shift asks of the DVR segment it replays through.
class ITimeShiftSegment {
public:
    using StatusObservable = observable::IObservable<media::MediaStatus, std::exception>;
    using TargetTimeObservable = observable::IObservable<boost::posix_time::ptime, std::exception>;
    using ReadyObservable = observable::IObservable<bool, media::MediaStatus>;

    virtual ~ITimeShiftSegment() = default;

    // Each answers once, on the segment's thread.
    virtual std::shared_ptr<StatusObservable> TryChangeStateTo(media::RenderDevicePlaybackStatus state) = 0;
    virtual std::shared_ptr<StatusObservable> TrySeek(const std::shared_ptr<TargetTimeObservable>& target) = 0;
    virtual std::shared_ptr<ReadyObservable> GetIsReadyObservable() const = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
