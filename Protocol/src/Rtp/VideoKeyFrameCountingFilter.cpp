/*
 * Counts the RTP payloads that start a key frame and publishes the running total. ApplyFilter does
 * all the work: it tests the marker, creates the series on the first match, adds a point and then
 * passes the payload to the sink, matched or not. The total and the series are unguarded members,
 * so calls must not overlap.
 */
#include "Rtp/VideoKeyFrameCountingFilter.h"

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
// A single bit of the marker, tested with a mask, so other bits may be set beside it.
constexpr uint8_t kFirstFragmentOfKeyFrame = 4;
}  // namespace

template <typename T>
VideoKeyFrameCountingFilter<T>::VideoKeyFrameCountingFilter(
    const std::shared_ptr<const pipeline::FrameTrackingUtilities>& frameTrackingUtilities,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory)
    : frameTrackingUtilities_(frameTrackingUtilities), rtpTimeSeriesBuilderFactory_(rtpTimeSeriesBuilderFactory) {}

template <typename T>
void VideoKeyFrameCountingFilter<T>::Print(std::ostream* stream) const {
    *stream << "VideoKeyFrameCountingFilter[this=" << static_cast<const void*>(this)
            << ", numberOfVideoKeyFrames=" << numberOfVideoKeyFrames_ << "]";
}

template <typename T>
void VideoKeyFrameCountingFilter<T>::ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) {
    // The payload is read before the forward below, which may let the sink move it away. There is
    // no check for repeats by time stamp: two marked payloads of the same frame count as two.
    const std::shared_ptr<pipeline::Payload>& p = PayloadOfFlow(payload);
    if (p != nullptr && p->GetMediaType() == pipeline::MediaType::kRtp &&
        (p->GetFragMarker() & kFirstFragmentOfKeyFrame) != 0) {
        // Waits for a key frame so that the label can carry its SSRC, the low 32 bits of the
        // identifier. While the series is null, each further key frame requests it again.
        if (!keyFrameCountTimeSeries_) {
            const std::string ssrc = std::to_string(p->GetPayloadIdentifier().GetValue() & 0xffffffffu);
            auto registration =
                rtpTimeSeriesBuilderFactory_->CreateTimeSeriesBuilder()
                    .WithMonitoredResourceLabel("ssrc", ssrc)
                    .WithMetricType("KeyFrameCount")
                    .WithMonitoredResourceType("Stream")
                    .WithMetricKind(statistics::MetricKind::CUMULATIVE)
                    .WithValueType(statistics::ValueType::INT64)
                    .WithUnitType(statistics::UnitType::count)
                    .BuildTimeSeriesAndAddToRegistry(statistics::TimeSeriesLookupKey(ssrc, "KeyFrameCount"),
                                                     &keyFrameCountTimeSeries_);
            if (registration) {
                // Stored as a member so that the registration outlives this call.
                disposableList_.AddDisposable(std::move(registration));
            }
        }
        // Counted before the series is checked, so a refused point loses nothing: if the second is
        // refused, the third still reports 3.
        ++numberOfVideoKeyFrames_;
        if (keyFrameCountTimeSeries_ != nullptr && keyFrameCountTimeSeries_->CanAddPoint()) {
            keyFrameCountTimeSeries_->AddPoint(frameTrackingUtilities_->CreateFrameCountPoint(numberOfVideoKeyFrames_));
        }
    }
    sink(std::forward<T>(payload));
}

// The two pipeline forms that the header declares extern; without these lines their users would
// not link.
template class VideoKeyFrameCountingFilter<const std::shared_ptr<pipeline::Payload>&>;
template class VideoKeyFrameCountingFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
