/*
 * Declares how a time shift obtains its segment, with the start time, chunk servers and desired
 * duration passed as observables instead of fixed values.
 */
#pragma once

#include "Api/Kovra/ITimeShiftSegment.h"

#include "Media/DVR/DvrSegment.h"
#include "Media/DVR/DvrSegmentFactory.h"

#include <boost/optional.hpp>

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace media {
namespace dvr {
// A forward declaration is enough here, as only a shared_ptr to it is passed; DvrSegment and
// DvrSegmentFactory need their headers because types nested in them are named.
class DvrConfiguration;
}  // namespace dvr
}  // namespace media

namespace sdk {
namespace api {
namespace kovra {

// Makes the segment of a time shift; tests put scripted segments in its place.
class ITimeShiftSegmentFactory {
public:
    using StartTimeObservable = observable::IObservable<boost::posix_time::ptime, std::exception>;
    using ChunkServerObservable = media::dvr::DvrSegmentFactory::ChunkServerObservable;
    using DurationObservable = observable::IObservable<boost::optional<std::chrono::microseconds>, std::exception>;

    virtual ~ITimeShiftSegmentFactory() = default;

    // Both callbacks are rvalue references, so a caller passes temporaries or uses std::move and
    // should not rely on them afterwards. The desired duration may carry none as its value.
    virtual std::shared_ptr<ITimeShiftSegment> CreateSegment(
        const std::shared_ptr<StartTimeObservable>& segmentStartTime,
        const std::shared_ptr<ChunkServerObservable>& chunkServers,
        const std::shared_ptr<ChunkServerObservable>& refetchChunkServers,
        const std::shared_ptr<DurationObservable>& desiredSegmentDuration,
        const std::shared_ptr<const media::dvr::DvrConfiguration>& dvrConfiguration,
        media::dvr::DvrSegment::StartPlayoutCallback&& startPlayoutCallback,
        media::dvr::DvrSegment::StoppedCallback&& stoppedCallback) const = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
