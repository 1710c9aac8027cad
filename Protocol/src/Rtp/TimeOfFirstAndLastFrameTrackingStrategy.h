#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Pipeline/Payload.h"

#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// Records the wall-clock time of the first frame once ("TimeOfFirstFrame") and of every frame
// ("TimeOfLastFrame"), under the SSRC of the first frame. A first-frame point the series refuses is
// tried again with the next frame, with the time first stored.
class TimeOfFirstAndLastFrameTrackingStrategy {
public:
    TimeOfFirstAndLastFrameTrackingStrategy(
        const std::shared_ptr<const pipeline::FrameTrackingUtilities>& frameTrackingUtilities,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory);

    void Execute(const environment::ITimeProvider::SystemClockTimePoint& now,
                 const std::shared_ptr<pipeline::Payload>& payload);

private:
    std::shared_ptr<statistics::ITimeSeries> CreateTimeSeries(const std::string& ssrc, const char* name);

    const std::shared_ptr<const pipeline::FrameTrackingUtilities> frameTrackingUtilities_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> rtpTimeSeriesBuilderFactory_;
    disposable::DisposableList disposableList_;
    std::shared_ptr<statistics::ITimeSeries> timeOfFirstFrameSeries_;
    std::shared_ptr<statistics::ITimeSeries> timeOfLastFrameSeries_;
    boost::optional<environment::ITimeProvider::SystemClockTimePoint> timeOfFirstFrame_;
    bool firstFrameRecorded_ = false;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
