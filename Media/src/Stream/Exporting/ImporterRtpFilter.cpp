#include "Stream/Exporting/ImporterRtpFilter.h"

#include "Pipeline/ExtendedMediaMarker.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "Pipeline/RoundToCount.h"
#include "Protocol/Rtp/RtpEncoderFilter.h"

#include <utility>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace {

bool ImporterIsLastPacketInSegment(const pipeline::Payload& payload) {
    return (static_cast<uint8_t>(payload.GetExtendedMarker()) &
            static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kLastPacketInSegment)) != 0;
}

}  // namespace

ImporterRtpFilter::ImporterRtpFilter(uint32_t clockRate, uint8_t payloadType, LastPacketReporter reportLastPacket)
    : clockRate_(clockRate),
      payloadType_(payloadType),
      rtpPayloadInfo_(protocol::rtp::RtpEncoderFilter::MakeRtpPayloadInfo(payloadType)),
      reportLastPacket_(std::move(reportLastPacket)) {}

uint64_t ImporterRtpFilter::ToRtpTimeStamp(pipeline::Payload::TimeStamp timeStamp, uint32_t clockRate) {
    // The media time is read as unsigned, as RTP time stamps are.
    const auto microseconds = static_cast<uint64_t>(timeStamp.count());
    return pipeline::RoundToCount(static_cast<double>(clockRate) * static_cast<double>(microseconds) / 1000000.0);
}

void ImporterRtpFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                    const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        if (ImporterIsLastPacketInSegment(*payload)) {
            reportLastPacket_(payload);
        }
        sink(payload);
        return;
    }
    const uint64_t rtpTimeStamp = ToRtpTimeStamp(payload->GetTimeStamp(), clockRate_);
    if (ImporterIsLastPacketInSegment(*payload)) {
        // Observers may keep what they are given: they get a payload of their own, as it is before RTP.
        reportLastPacket_(pipeline::PayloadBuilder(payload).WithRtpTimeStamp(rtpTimeStamp).BuildPayloadWithMoving());
    }
    if (pipeline::PayloadRewriter::CanRewrite(payload)) {
        // Still handed over: the stream it reaches ends the hand-over unless a single subscriber takes it.
        pipeline::PayloadRewriter(payload)
            .WithRtpTimeStamp(rtpTimeStamp)
            .WithMediaType(pipeline::MediaType::kRtp)
            .WithPayloadInfo(rtpPayloadInfo_);
        sink(payload);
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    builder.WithRtpTimeStamp(rtpTimeStamp).WithMediaType(pipeline::MediaType::kRtp).WithPayloadInfo(rtpPayloadInfo_);
    sink(builder.BuildPayloadWithMoving());
}

void ImporterRtpFilter::Print(std::ostream* stream) const {
    *stream << "ImporterRtpFilter[clockRate=" << clockRate_
            << ", RtpPayloadType=" << static_cast<unsigned>(payloadType_) << "]";
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
