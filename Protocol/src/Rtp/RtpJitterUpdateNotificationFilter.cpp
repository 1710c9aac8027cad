/*
 * Watches RTP and SRTP payloads and, when the stream's interarrival jitter has changed, sends a
 * control payload with the new value ahead of the current one. The jitter comes from the
 * statistics manager's record for the stream, found on first use and then kept. The time and value
 * of the last notification limit how often this happens. Every payload is passed on, whether or
 * not a notification precedes it.
 */
#include "Rtp/RtpJitterUpdateNotificationFilter.h"

#include "Common/Math/SaturatingArithmetic.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Protocol/Rtp/StatisticsType.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RtpJitterUpdateNotificationFilter::RtpJitterUpdateNotificationFilter(
    const std::chrono::milliseconds& minJitterUpdateNotificationInterval, const StreamIdentifier& streamId,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<StatisticsManager>& statisticsManager)
    : minJitterUpdateNotificationInterval_(minJitterUpdateNotificationInterval),
      streamId_(streamId),
      controlPacketFactory_(controlPacketFactory),
      statisticsManager_(statisticsManager) {}

void RtpJitterUpdateNotificationFilter::Print(std::ostream* stream) const {
    *stream << "RtpJitterUpdateNotificationFilter[MinJitterUpateNotificationInterval="
            << minJitterUpdateNotificationInterval_.count() << "ms, CurrentJitterValue=";
    if (currentJitterValue_) {
        *stream << currentJitterValue_->count() << "ms";
    } else {
        *stream << "N/A";
    }
    *stream << ", LastJitterUpdate=";
    if (lastJitterUpdate_) {
        *stream << "@" << *lastJitterUpdate_ << "us";
    } else {
        *stream << "N/A";
    }
    *stream << ", LastJitterValueNotified=";
    if (lastJitterValueNotified_) {
        *stream << lastJitterValueNotified_->count() << "ms";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

// The key joins the stream id with the low 32 bits of the payload identifier, the SSRC. The entry
// is created first so that the lookup after it has something to find.
void RtpJitterUpdateNotificationFilter::LookUpStatistics(const pipeline::Payload& payload) {
    const RtpOriginStatisticsLookupKey key{
        streamId_, parsing::RtpSsrc(static_cast<uint32_t>(payload.GetPayloadIdentifier().GetValue()))};
    statisticsRegistration_ = statisticsManager_->CreateIfNotExist(StatisticsType::Incoming, key);
    statisticsManager_->TryGetStatistics(StatisticsType::Incoming, key, &statistics_);
}

void RtpJitterUpdateNotificationFilter::ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) {
    const pipeline::MediaType type = payload->GetMediaType();
    if (type != pipeline::MediaType::kRtp && type != pipeline::MediaType::kSrtp) {
        sink(payload);
        return;
    }
    // Runs until a lookup succeeds; from then on the statistics of that first SSRC are used for
    // later payloads too.
    if (statistics_ == nullptr) {
        LookUpStatistics(*payload);
    }
    const int64_t localTime = payload->GetLocalTimeStamp().count();
    const int64_t intervalMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(minJitterUpdateNotificationInterval_).count();
    // Both sides are in microseconds. With a 500 ms interval and a last notification at 2000000, a
    // payload at 2400000 is only passed on, while one at 2500000 goes on to the jitter check. A
    // clock that steps back gives a negative difference and also waits; saturation keeps the
    // subtraction from overflowing.
    if (lastJitterUpdate_ && math::SaturatingSubtract(localTime, *lastJitterUpdate_) < intervalMicroseconds) {
        sink(payload);
        return;
    }
    std::shared_ptr<const RtpStatisticsRecord> record;
    if (statistics_ == nullptr || !statistics_->TryGetCurrentRecord(&record) || record == nullptr) {
        sink(payload);
        return;
    }
    const std::chrono::milliseconds jitter(record->interarrivalJitterMilliseconds);
    currentJitterValue_ = jitter;
    // An unchanged value leaves lastJitterUpdate_ alone, so the interval does not restart and the
    // next change is notified without further delay.
    if (lastJitterValueNotified_ && *lastJitterValueNotified_ == jitter) {
        sink(payload);
        return;
    }
    const auto notification = controlPacketFactory_->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kJitterUpdate,
                                              pipeline::control::ControlPayloadInfo::Duration(
                                                  std::chrono::duration_cast<std::chrono::microseconds>(jitter))),
        pipeline::PayloadIdentifier(0));
    // Recorded only once the packet has been created, so an exception there leaves the last
    // notification as it was.
    lastJitterValueNotified_ = currentJitterValue_;
    lastJitterUpdate_ = localTime;
    sink(notification);
    sink(payload);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
