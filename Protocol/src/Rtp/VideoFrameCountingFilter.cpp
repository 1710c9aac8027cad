/*
 * Counts distinct video frames on their way through a pipeline and reports them as statistics.
 * ApplyFilter picks payloads that end a unit, IsRecent rejects those whose media time stamp is
 * already in the ring, and Count stores the stamp, publishes the new total and runs both
 * strategies with one shared clock reading. The payload goes to the sink afterwards in either
 * case. Ring, total and series are unguarded members, so calls must not overlap.
 */
#include "Rtp/VideoFrameCountingFilter.h"

#include "Common/Math/SaturatingArithmetic.h"
#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/TimeSeriesBuilder.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/Statistics/UnitType.h"
#include "Common/Statistics/ValueType.h"
#include "Rtp/PayloadOfFlow.h"

#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {
// Tested as a bit, so a marker of 5 (1 and 4 together) matches while 4 alone does not.
constexpr uint8_t kLastFragmentOfUnit = 1;
}  // namespace

template <typename T>
VideoFrameCountingFilter<T>::VideoFrameCountingFilter(
    const std::shared_ptr<TimeOfFirstAndLastFrameTrackingStrategy>& timeOfFirstAndLastFrameTrackingStrategy,
    const std::shared_ptr<RtpTimestampOfFrameTrackingStrategy>& rtpTimestampOfFrameTrackingStrategy,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::FrameTrackingUtilities>& frameTrackingUtilities)
    : timeOfFirstAndLastFrameTrackingStrategy_(timeOfFirstAndLastFrameTrackingStrategy),
      rtpTimestampOfFrameTrackingStrategy_(rtpTimestampOfFrameTrackingStrategy),
      rtpTimeSeriesBuilderFactory_(rtpTimeSeriesBuilderFactory),
      timeProvider_(timeProvider),
      frameTrackingUtilities_(frameTrackingUtilities) {}

template <typename T>
void VideoFrameCountingFilter<T>::Print(std::ostream* stream) const {
    *stream << "VideoFrameCountingFilter[this=" << static_cast<const void*>(this)
            << ", numberOfVideoFrames=" << numberOfVideoFrames_ << ", mediaTimeStampsSize=" << recentCount_ << "]";
}

template <typename T>
void VideoFrameCountingFilter<T>::ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) {
    // Counting comes before the forward, because the sink may move the payload out of the
    // container form. A null payload is not counted but still reaches the sink.
    const std::shared_ptr<pipeline::Payload>& p = PayloadOfFlow(payload);
    if (p != nullptr && p->GetMediaType() == pipeline::MediaType::kRtp &&
        (p->GetFragMarker() & kLastFragmentOfUnit) != 0 && !IsRecent(p->GetTimeStamp().count())) {
        Count(p);
    }
    sink(std::forward<T>(payload));
}

// Walks the ring backwards from the newest entry. With oldest_ = 250 and recentCount_ = 10 the
// first slot read is (250 + 9) % 256 = 3 and the last is 250. Counting i down to 1 keeps the
// unsigned index from wrapping, and an empty ring returns false.
template <typename T>
bool VideoFrameCountingFilter<T>::IsRecent(int64_t mediaTimeStamp) const {
    // Newest first: the packets of the frame just counted are the usual match.
    for (size_t i = recentCount_; i > 0; --i) {
        if (mediaTimeStamps_[(oldest_ + i - 1) % kMaximumRecentFrames] == mediaTimeStamp) {
            return true;
        }
    }
    return false;
}

template <typename T>
void VideoFrameCountingFilter<T>::Count(const std::shared_ptr<pipeline::Payload>& payload) {
    const int64_t mediaTimeStamp = payload->GetTimeStamp().count();
    // A full ring gives up its oldest stamp first. Otherwise the write below would land on oldest_
    // itself and recentCount_ would exceed the array size.
    if (recentCount_ == kMaximumRecentFrames) {
        oldest_ = (oldest_ + 1) % kMaximumRecentFrames;
        --recentCount_;
    }
    // The first free slot follows the newest entry: with oldest_ = 254 and recentCount_ = 3 it is
    // 257 % 256 = 1.
    mediaTimeStamps_[(oldest_ + recentCount_) % kMaximumRecentFrames] = mediaTimeStamp;
    ++recentCount_;
    // Created with the first counted frame, because the label needs its SSRC. A series that is
    // still null is requested again with the next frame.
    if (!frameCountTimeSeries_) {
        const std::string ssrc = std::to_string(payload->GetPayloadIdentifier().GetValue() & 0xffffffffu);
        auto registration = rtpTimeSeriesBuilderFactory_->CreateTimeSeriesBuilder()
                                .WithMonitoredResourceLabel("ssrc", ssrc)
                                .WithMetricType("FrameCount")
                                .WithMonitoredResourceType("Stream")
                                .WithMetricKind(statistics::MetricKind::CUMULATIVE)
                                .WithValueType(statistics::ValueType::INT64)
                                .WithUnitType(statistics::UnitType::count)
                                .BuildTimeSeriesAndAddToRegistry(statistics::TimeSeriesLookupKey(ssrc, "FrameCount"),
                                                                 &frameCountTimeSeries_);
        if (registration) {
            disposableList_.AddDisposable(std::move(registration));
        }
    }
    // The total grows even when no point can be added; as it is cumulative, the next accepted
    // point includes the frames missed.
    ++numberOfVideoFrames_;
    if (frameCountTimeSeries_ != nullptr && frameCountTimeSeries_->CanAddPoint()) {
        frameCountTimeSeries_->AddPoint(frameTrackingUtilities_->CreateFrameCountPoint(numberOfVideoFrames_));
    }
    const auto now = timeProvider_->GetSystemClockTimePoint();
    timeOfFirstAndLastFrameTrackingStrategy_->Execute(now, payload);
    rtpTimestampOfFrameTrackingStrategy_->Execute(now, payload);
    // Drops stamps more than 2 s older than this frame: at 5000000, an entry of 2999999 goes and
    // one of 3000000 stays. The loop stops at the first entry that is young enough, at the latest
    // at the one just stored, whose difference is 0. After a backwards jump the difference is
    // negative and nothing is dropped, which leaves the size limit above to bound the ring. The
    // saturating subtraction keeps extreme stamps from overflowing.
    while (recentCount_ != 0 &&
           math::SaturatingSubtract(mediaTimeStamp, mediaTimeStamps_[oldest_]) > kWindowMicroseconds) {
        oldest_ = (oldest_ + 1) % kMaximumRecentFrames;
        --recentCount_;
    }
}

// The member definitions live in this source file and the header declares these two forms extern,
// so another T needs its own instantiation here.
template class VideoFrameCountingFilter<const std::shared_ptr<pipeline::Payload>&>;
template class VideoFrameCountingFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
