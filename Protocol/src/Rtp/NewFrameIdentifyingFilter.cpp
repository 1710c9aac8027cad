/*
 * Turns a rise of the RTP time stamp into a NewFrame for the message source. ApplyFilter calls
 * PublishNewFrame before it passes the packet to the sink, so the announcement is made ahead of
 * the frame's first packet going on. The last announced time stamp is the one piece of changing
 * state, and Print shows it.
 */
#include "Rtp/NewFrameIdentifyingFilter.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/NewFrame.h"

namespace tavrin {
namespace protocol {
namespace rtp {

NewFrameIdentifyingFilter::NewFrameIdentifyingFilter(
    const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource)
    : messageSource_(messageSource) {}

void NewFrameIdentifyingFilter::Print(std::ostream* stream) const {
    *stream << "NewFrameIdentifyingFilter[LastRtpTimeStamp=";
    if (lastRtpTimeStamp_) {
        *stream << *lastRtpTimeStamp_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

void NewFrameIdentifyingFilter::ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) {
    if (payload == nullptr || (payload->GetMediaType() != pipeline::MediaType::kRtp &&
                               payload->GetMediaType() != pipeline::MediaType::kSrtp)) {
        sink(payload);
        return;
    }
    const uint32_t headerSize = payload->GetPayloadInfo().GetRtpInfo().headerSize;
    if (headerSize != 0) {
        // A stage before this one failed to strip the header: dropped, never thrown on the strand.
        TAVRIN_DEBUG_ASSERT(false, "There shouldn't be a header on the packet yet, but we found ["
                                       << headerSize << "] bytes of header on the packet");
        return;
    }
    // The source is locked only for a packet that starts a frame.
    const uint64_t rtpTimeStamp = payload->GetRtpTimeStamp();
    // The first packet counts as a new frame because no time stamp is stored yet. After 9000,
    // another packet at 9000 or a late one at 6000 announces nothing, while 12000 does.
    if (!lastRtpTimeStamp_ || rtpTimeStamp > *lastRtpTimeStamp_) {
        if (const auto source = messageSource_.lock()) {
            NewFrame frame;
            frame.MediaSsrc = static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue());
            frame.PacketIdentifier = payload->GetSequenceNumber();
            source->PublishNewFrame(frame);
            // Moves on only after a publish, so it stays empty if the source was gone from the
            // start.
            lastRtpTimeStamp_ = rtpTimeStamp;
        }
    }
    sink(payload);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
