/*
 * Walks the packets of a decoded compound message and publishes those that concern a stream
 * origin, finding the origin by SSRC through the retriever. Sender reports and goodbyes are
 * handled in the main switch, while transport-layer feedback goes to a helper that reads the
 * bit-rate notification entries one by one. A packet that cannot be matched or used is skipped
 * without stopping the rest of the message. The source keeps no state between messages.
 */
#include "Rtcp/StreamOriginFeedingRtcpSource.h"

#include "Common/Logging/LogStatement.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtcp {

StreamOriginFeedingRtcpSource::StreamOriginFeedingRtcpSource(
    std::shared_ptr<const IRtcpSourceRetriever<IRtcpSourceOrigin>> retriever, std::shared_ptr<logging::Logger> logger)
    : retriever_(std::move(retriever)), logger_(std::move(logger)) {}

void StreamOriginFeedingRtcpSource::Print(std::ostream* stream) const {
    *stream << "StreamOriginFeedingRtcpSource[]";
}

// Fills origin and returns true when the SSRC is known. A miss is logged at debug level only and
// throttled, and the caller is expected to skip that SSRC.
bool StreamOriginFeedingRtcpSource::TryGetSource(const parsing::IRtcpPacket& packet, const rtp::parsing::RtpSsrc& ssrc,
                                                 std::shared_ptr<IRtcpSourceOrigin>* origin) const {
    if (retriever_->TryGetSource(ssrc, origin)) {
        return true;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << "Received packet [" << packet << "] for SSRC [" << ssrc.GetValue() << "] that isn't in our retriever map.";
    return false;
}

void StreamOriginFeedingRtcpSource::HandleRtpFeedback(const std::shared_ptr<parsing::IRtcpPacket>& packet) const {
    // Of transport-layer feedback only the own bit-rate notification concerns an origin.
    const auto notificationPacket =
        std::dynamic_pointer_cast<parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket>(packet);
    // Other kinds of transport-layer feedback fail the cast and are dropped silently.
    if (notificationPacket == nullptr) {
        return;
    }
    const auto& header = notificationPacket->GetTransportLayerFeedbackPacketHeader();
    // One packet can carry entries for several SSRCs, and each is looked up and published on its
    // own. An unknown SSRC or invalid reason therefore costs only its own entry.
    for (const auto& entry : notificationPacket->GetFeedbackControlInformationAsTavrinTmmbn()->GetContentEntries()) {
        std::shared_ptr<IRtcpSourceOrigin> origin;
        if (!TryGetSource(*packet, rtp::parsing::RtpSsrc(entry.ssrc), &origin)) {
            continue;
        }
        const unsigned reason = entry.GetTbrLimitReason();
        // Checked before the cast below, so that only values 0 to 4 ever become a reason; 5 is
        // logged and skipped.
        if (reason >= 5) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
                << "Discarding invalid Tavrin TMMBN packet with reason [" << reason << "]";
            continue;
        }
        TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
        // The sender comes from the packet's header and is the same for all entries, whereas the
        // media SSRC, bit rate, reason and overhead belong to the single entry.
        notification.SenderSsrc = header.senderSsrc;
        notification.MediaSsrc = entry.ssrc;
        notification.BitRateBitsPerSecond = entry.GetBitRate();
        notification.Reason = static_cast<parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason>(reason);
        notification.Overhead = entry.GetMeasureOverhead();
        origin->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(notification);
    }
}

bool StreamOriginFeedingRtcpSource::HandleRtcpMessage(
    const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
    const std::shared_ptr<pipeline::Payload>& /*payload*/) {
    for (const auto& packet : message->GetPackets()) {
        switch (packet->GetPayloadType()) {
            case parsing::RtcpPayloadType::kSenderReport: {
                const auto senderReport = std::dynamic_pointer_cast<parsing::RtcpSenderReportPacket>(packet);
                // The payload type alone does not guarantee the class, so a failed cast skips the
                // packet instead of dereferencing null.
                if (senderReport == nullptr) {
                    break;
                }
                // The same report object is published once for each SSRC that has an origin; an
                // unknown SSRC does not keep the others from receiving it.
                for (const auto& ssrc : packet->GetMediaSsrcs()) {
                    std::shared_ptr<IRtcpSourceOrigin> origin;
                    if (TryGetSource(*packet, ssrc, &origin)) {
                        origin->PublishSenderReport(senderReport);
                    }
                }
                break;
            }
            case parsing::RtcpPayloadType::kGoodbye: {
                const auto bye = std::dynamic_pointer_cast<parsing::RtcpGoodbyePacket>(packet);
                // A goodbye without SSRCs names no stream.
                if (bye == nullptr || bye->GetMediaSsrcs().empty()) {
                    break;
                }
                std::shared_ptr<IRtcpSourceOrigin> origin;
                // Only the first SSRC is looked up, so a goodbye is published at most once. The
                // empty check above is what makes front() valid here.
                if (TryGetSource(*packet, bye->GetMediaSsrcs().front(), &origin)) {
                    origin->PublishBye(bye);
                }
                break;
            }
            case parsing::RtcpPayloadType::kTransportLayerFeedback:
                HandleRtpFeedback(packet);
                break;
            // These types are expected but hold nothing this source publishes, so they pass
            // without the log entry that the default case writes.
            case parsing::RtcpPayloadType::kReceiverReport:
            case parsing::RtcpPayloadType::kSourceDescription:
            case parsing::RtcpPayloadType::kApplicationDefined:
            case parsing::RtcpPayloadType::kPayloadSpecificFeedback:
            case parsing::RtcpPayloadType::kExtendedReport:
                break;
            default:
                TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
                    << "We shouldn't get an rtcp message of this type [" << packet->GetPayloadType()
                    << "]: " << *packet;
                break;
        }
    }
    // Returned whatever happened to the individual packets, so a skipped or unknown packet does
    // not hold the message back from other handlers.
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
