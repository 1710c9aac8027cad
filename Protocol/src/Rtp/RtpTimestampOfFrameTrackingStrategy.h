#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Records the RTP time stamp of each frame with the wall-clock time it passed, in the
// "RtpTimestamp" series of the first frame's SSRC.
class RtpTimestampOfFrameTrackingStrategy {
public:
    RtpTimestampOfFrameTrackingStrategy(
        const std::shared_ptr<const pipeline::FrameTrackingUtilities>& frameTrackingUtilities,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory);

    void Execute(const environment::ITimeProvider::SystemClockTimePoint& time,
                 const std::shared_ptr<pipeline::Payload>& payload);

private:
    void EnsureTimeSeriesAreInitialized(const pipeline::Payload& payload);

    const std::shared_ptr<const pipeline::FrameTrackingUtilities> frameTrackingUtilities_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> rtpTimeSeriesBuilderFactory_;
    disposable::DisposableList disposableList_;
    std::shared_ptr<statistics::ITimeSeries> rtpTimestampTimeSeries_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
