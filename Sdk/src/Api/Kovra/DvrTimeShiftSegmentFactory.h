/*
 * Declares the factory that supplies time shifts with DVR segments, hiding the media layer's
 * factory behind the general segment factory interface.
 */
#pragma once

#include "Api/Kovra/ITimeShiftSegmentFactory.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Time-shift segments that are DVR segments made by the media layer's factory.
class DvrTimeShiftSegmentFactory final : public ITimeShiftSegmentFactory {
public:
    explicit DvrTimeShiftSegmentFactory(const std::shared_ptr<const media::dvr::DvrSegmentFactory>& dvrSegmentFactory);

    // Const, since creating a segment changes nothing in this object. Both callbacks are rvalue
    // references, so a caller has to give them up with std::move or pass temporaries.
    std::shared_ptr<ITimeShiftSegment> CreateSegment(
        const std::shared_ptr<StartTimeObservable>& segmentStartTime,
        const std::shared_ptr<ChunkServerObservable>& chunkServers,
        const std::shared_ptr<ChunkServerObservable>& refetchChunkServers,
        const std::shared_ptr<DurationObservable>& desiredSegmentDuration,
        const std::shared_ptr<const media::dvr::DvrConfiguration>& dvrConfiguration,
        media::dvr::DvrSegment::StartPlayoutCallback&& startPlayoutCallback,
        media::dvr::DvrSegment::StoppedCallback&& stoppedCallback) const override;

private:
    // Fixed at construction and dereferenced by CreateSegment without a check, so it must not be
    // null.
    const std::shared_ptr<const media::dvr::DvrSegmentFactory> dvrSegmentFactory_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
