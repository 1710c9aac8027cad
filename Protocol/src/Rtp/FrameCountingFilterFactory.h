#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Rtp/AudioFrameCountingFilter.h"
#include "Rtp/RtpTimestampOfFrameTrackingStrategy.h"
#include "Rtp/TimeOfFirstAndLastFrameTrackingStrategy.h"
#include "Rtp/VideoFrameCountingFilter.h"
#include "Rtp/VideoKeyFrameCountingFilter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Makes the frame-counting stages of a stream, each with its own time-of-frame strategy.
class FrameCountingFilterFactory {
public:
    FrameCountingFilterFactory(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                               const std::shared_ptr<const pipeline::FrameTrackingUtilities>& frameTrackingUtilities)
        : timeProvider_(timeProvider), frameTrackingUtilities_(frameTrackingUtilities) {}

    template <typename Flow>
    std::shared_ptr<pipeline::IPayloadFilter2<Flow>> CreateAudioFrameCountingFilter(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) const {
        return std::make_shared<AudioFrameCountingFilter<Flow>>(
            std::make_shared<RtpTimestampOfFrameTrackingStrategy>(frameTrackingUtilities_, factory), factory,
            timeProvider_, frameTrackingUtilities_);
    }

    template <typename Flow>
    std::shared_ptr<pipeline::IPayloadFilter2<Flow>> CreateVideoFrameCountingFilter(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) const {
        return std::make_shared<VideoFrameCountingFilter<Flow>>(
            std::make_shared<TimeOfFirstAndLastFrameTrackingStrategy>(frameTrackingUtilities_, factory),
            std::make_shared<RtpTimestampOfFrameTrackingStrategy>(frameTrackingUtilities_, factory), factory,
            timeProvider_, frameTrackingUtilities_);
    }

    template <typename Flow>
    std::shared_ptr<pipeline::IPayloadFilter2<Flow>> CreateVideoKeyFrameCountingFilter(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) const {
        return std::make_shared<VideoKeyFrameCountingFilter<Flow>>(frameTrackingUtilities_, factory);
    }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::FrameTrackingUtilities> frameTrackingUtilities_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
