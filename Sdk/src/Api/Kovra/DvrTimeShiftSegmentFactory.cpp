/*
 * Puts the media layer's DVR segments behind the interface that time shifts work with. The factory
 * passes its arguments on to the media layer's factory and wraps the resulting segment in a thin
 * adapter, whose methods forward to it and hand back its observables as they are. The adapter adds
 * no state, locking or checks of its own.
 */
#include "Api/Kovra/DvrTimeShiftSegmentFactory.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

namespace {

// The segment behind the time shift's interface; the segment itself stays the media layer's.
class DvrTimeShiftSegment final : public ITimeShiftSegment {
public:
    // The segment must not be null, as the methods below dereference it without a check.
    explicit DvrTimeShiftSegment(const std::shared_ptr<media::dvr::DvrSegment>& segment) : segment_(segment) {}

    std::shared_ptr<StatusObservable> TryChangeStateTo(media::RenderDevicePlaybackStatus state) override {
        return segment_->TryChangeStateTo(state);
    }
    std::shared_ptr<StatusObservable> TrySeek(const std::shared_ptr<TargetTimeObservable>& target) override {
        return segment_->TrySeek(target);
    }
    std::shared_ptr<ReadyObservable> GetIsReadyObservable() const override { return segment_->GetIsReadyObservable(); }

private:
    // Shared ownership keeps the segment alive for as long as the adapter exists.
    const std::shared_ptr<media::dvr::DvrSegment> segment_;
};

}  // namespace

DvrTimeShiftSegmentFactory::DvrTimeShiftSegmentFactory(
    const std::shared_ptr<const media::dvr::DvrSegmentFactory>& dvrSegmentFactory)
    : dvrSegmentFactory_(dvrSegmentFactory) {}

std::shared_ptr<ITimeShiftSegment> DvrTimeShiftSegmentFactory::CreateSegment(
    const std::shared_ptr<StartTimeObservable>& segmentStartTime,
    const std::shared_ptr<ChunkServerObservable>& chunkServers,
    const std::shared_ptr<ChunkServerObservable>& refetchChunkServers,
    const std::shared_ptr<DurationObservable>& desiredSegmentDuration,
    const std::shared_ptr<const media::dvr::DvrConfiguration>& dvrConfiguration,
    media::dvr::DvrSegment::StartPlayoutCallback&& startPlayoutCallback,
    media::dvr::DvrSegment::StoppedCallback&& stoppedCallback) const {
    // The callbacks are named parameters and therefore lvalues here, so std::move is needed to
    // pass them on as rvalues. The caller should treat both as consumed after this call.
    return std::make_shared<DvrTimeShiftSegment>(dvrSegmentFactory_->CreateDvrSegment(
        segmentStartTime, chunkServers, refetchChunkServers, desiredSegmentDuration, dvrConfiguration,
        std::move(startPlayoutCallback), std::move(stoppedCallback)));
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
