#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Pipeline/FrameTrackingUtilities.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Rtp/RtpTimestampOfFrameTrackingStrategy.h"
#include "Rtp/TimeOfFirstAndLastFrameTrackingStrategy.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Counts video frames into the cumulative "FrameCount" series of the first frame's SSRC: an RTP
// payload ending a coded unit (fragment marker bit 1) counts once per media time stamp, and has the
// strategies record the frame's times. The media time stamps of the last 2 s of frames are kept
// in a ring of kMaximumRecentFrames, so a media time that runs backwards or stands still cannot
// grow it. Passes everything on, once. T is either pipeline form.
template <typename T>
class VideoFrameCountingFilter final : public pipeline::IPayloadFilter2<T> {
public:
    static constexpr size_t kMaximumRecentFrames = 256;
    static constexpr int64_t kWindowMicroseconds = 2000000;

    VideoFrameCountingFilter(
        const std::shared_ptr<TimeOfFirstAndLastFrameTrackingStrategy>& timeOfFirstAndLastFrameTrackingStrategy,
        const std::shared_ptr<RtpTimestampOfFrameTrackingStrategy>& rtpTimestampOfFrameTrackingStrategy,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::FrameTrackingUtilities>& frameTrackingUtilities);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) override;

    uint64_t GetNumberOfVideoFrames() const { return numberOfVideoFrames_; }

private:
    bool IsRecent(int64_t mediaTimeStamp) const;
    void Count(const std::shared_ptr<pipeline::Payload>& payload);

    const std::shared_ptr<TimeOfFirstAndLastFrameTrackingStrategy> timeOfFirstAndLastFrameTrackingStrategy_;
    const std::shared_ptr<RtpTimestampOfFrameTrackingStrategy> rtpTimestampOfFrameTrackingStrategy_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> rtpTimeSeriesBuilderFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::FrameTrackingUtilities> frameTrackingUtilities_;
    disposable::DisposableList disposableList_;
    // Oldest at `oldest_`, `recentCount_` entries on from it (modulo the size).
    std::array<int64_t, kMaximumRecentFrames> mediaTimeStamps_{};
    size_t oldest_ = 0;
    size_t recentCount_ = 0;
    std::shared_ptr<statistics::ITimeSeries> frameCountTimeSeries_;
    uint64_t numberOfVideoFrames_ = 0;
};

extern template class VideoFrameCountingFilter<const std::shared_ptr<pipeline::Payload>&>;
extern template class VideoFrameCountingFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
