/*
 * Forwards each payload and, when a report is due, sends a control payload requesting one right
 * after it. Timing runs on the media time stamps of the payloads and not on a clock, so a stream
 * without payloads triggers nothing. The bit rate monitor, if given, switches the interval through
 * a flag that the filter reads on the next payload; both paths must run on the same thread, as no
 * lock protects the state.
 */
#include "Rtcp/SenderReportTriggeringRtcpSource.h"

#include "Pipeline/Control/ControlPayloadInfo.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using pipeline::MediaProtocol;

// Both bounds are inclusive.
bool IsWithin(MediaProtocol protocol, uint16_t first, uint16_t last) {
    const auto value = static_cast<uint16_t>(protocol);
    return value >= first && value <= last;
}

bool IsAudio(MediaProtocol protocol) {
    return IsWithin(protocol, 1025, 1278) || IsWithin(protocol, 2305, 2558);
}

bool IsVideo(MediaProtocol protocol) {
    return IsWithin(protocol, 513, 766) || IsWithin(protocol, 2049, 2302);
}

}  // namespace

std::shared_ptr<SenderReportTriggeringRtcpSource>
SenderReportTriggeringRtcpSource::CreateSenderReportTriggeringRtcpSource(
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const boost::optional<std::shared_ptr<IBitRateLimitationMonitor>>& monitor) {
    auto source = std::make_shared<SenderReportTriggeringRtcpSource>(controlPacketFactory);
    if (monitor && *monitor) {
        // The source owns the registration, so a listener holding a strong reference would form a
        // cycle and keep the source alive; the weak pointer avoids that. It is also why
        // registration happens here and not in the constructor, where no shared pointer exists
        // yet.
        const std::weak_ptr<SenderReportTriggeringRtcpSource> weak = source;
        source->monitorRegistration_ = (*monitor)->RegisterBitRateLimitationChangedObserver(
            IBitRateLimitationMonitor::ChangedEvent::CreateEventListener(
                &SenderReportTriggeringRtcpSource::HandleBitRateChange, weak, std::placeholders::_1));
    }
    return source;
}

SenderReportTriggeringRtcpSource::SenderReportTriggeringRtcpSource(
    std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory)
    : controlPacketFactory_(std::move(controlPacketFactory)) {}

void SenderReportTriggeringRtcpSource::ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "SenderReportTriggeringRtcpSource::ApplyFilter");
    // Comes first, so the payload always precedes the request it triggers. Control payloads are
    // passed on too, but neither start the clock nor trigger a request.
    sink(payload);
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        return;
    }
    const std::chrono::microseconds timeStamp = payload->GetTimeStamp();
    if (!firstTimeStamp_) {
        firstTimeStamp_ = timeStamp;
    }
    // Compared as differences (never an overflowing sum): time stamps come from the media.
    const bool starting = timeStamp < *firstTimeStamp_ || timeStamp - *firstTimeStamp_ < kStartPhase;
    // With a first time stamp of 10 s, the short interval holds for time stamps below 13 s, and
    // after that only while limited.
    const std::chrono::microseconds interval = limited_ || starting ? kShortInterval : kLongInterval;
    // With the short interval and a last trigger at 1000000 us, a payload at 1150000 us stops here
    // and one at 1200000 us goes on. A time stamp that jumps back behind the last trigger is not
    // held up, otherwise requests would pause until the media caught up.
    if (lastTriggerTime_ && timeStamp >= *lastTriggerTime_ && timeStamp - *lastTriggerTime_ < interval) {
        return;
    }
    const MediaProtocol protocol = payload->GetMediaProtocol();
    const bool due =
        IsAudio(protocol) || (IsVideo(protocol) && payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame);
    // The trigger time is left alone here, so an overdue video stream asks at its next frame end.
    // Payloads outside both the audio and video ranges never ask.
    if (!due) {
        return;
    }
    const auto request = controlPacketFactory_->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequestSenderReport),
        pipeline::PayloadIdentifier(0));
    lastTriggerTime_ = timeStamp;
    sink(request);
}

void SenderReportTriggeringRtcpSource::HandleBitRateChange(
    const IBitRateLimitationMonitor::BitRateLimitationReport& report) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "SenderReportTriggeringRtcpSource::HandleBitRateChange");
    // Any reason other than None counts as limited, whatever the reported rate.
    limited_ = report.reason != parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::None;
}

void SenderReportTriggeringRtcpSource::Print(std::ostream* stream) const {
    *stream << "SenderReportTriggeringRtcpSource[LastTimeStampOfTrigger=";
    if (lastTriggerTime_) {
        *stream << "@" << lastTriggerTime_->count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
