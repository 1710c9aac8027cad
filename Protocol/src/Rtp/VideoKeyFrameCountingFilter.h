#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Counts key frames (fragment marker bit 4 on an RTP payload) into the cumulative "KeyFrameCount"
// series of the first key frame's SSRC. Passes everything on, once.
template <typename T>
class VideoKeyFrameCountingFilter final : public pipeline::IPayloadFilter2<T> {
public:
    VideoKeyFrameCountingFilter(
        const std::shared_ptr<const pipeline::FrameTrackingUtilities>& frameTrackingUtilities,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) override;

private:
    const std::shared_ptr<const pipeline::FrameTrackingUtilities> frameTrackingUtilities_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> rtpTimeSeriesBuilderFactory_;
    disposable::DisposableList disposableList_;
    std::shared_ptr<statistics::ITimeSeries> keyFrameCountTimeSeries_;
    uint64_t numberOfVideoKeyFrames_ = 0;
};

extern template class VideoKeyFrameCountingFilter<const std::shared_ptr<pipeline::Payload>&>;
extern template class VideoKeyFrameCountingFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
