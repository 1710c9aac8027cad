#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"
#include "Protocol/Rtcp/Parsing/RtcpEncryptedMessage.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <limits>
#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace rtcp {

namespace {

uint32_t FooterLength(const parsing::IRtcpMessage& message) {
    return static_cast<uint32_t>(message.GetAuthenticatedLengthAfterPotentiallyEncryptedPortion() +
                                 message.GetUnauthenticatedLengthAfterPotentiallyEncryptedPortion());
}

}  // namespace

std::shared_ptr<const IRtcpMessageToPipelinePayloadConverter> IRtcpMessageToPipelinePayloadConverter::Create(
    const Services& services) {
    if (!services.bufferFactory || !services.timeProvider) {
        throw std::invalid_argument("IRtcpMessageToPipelinePayloadConverter needs every service");
    }
    const parsing::RtcpMessageReaderFactory readers(services.bufferFactory);
    return std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(),
                                                                   services.timeProvider);
}

RtcpMessageToPipelinePayloadConverter::RtcpMessageToPipelinePayloadConverter(
    std::shared_ptr<const parsing::RtcpDecryptedCompoundMessageWriter> writer,
    std::shared_ptr<const environment::ITimeProvider> timeProvider)
    : writer_(std::move(writer)), timeProvider_(std::move(timeProvider)) {}

bool RtcpMessageToPipelinePayloadConverter::TryConvertToPayload(const std::shared_ptr<parsing::IRtcpMessage>& message,
                                                                const pipeline::MediaType& mediaType,
                                                                std::shared_ptr<pipeline::Payload>* payload) const {
    memory::Buffer2 data;
    if (mediaType == pipeline::MediaType::kSrtcp) {
        const auto* encrypted = dynamic_cast<const parsing::RtcpEncryptedMessage*>(message.get());
        TAVRIN_CHECK(encrypted != nullptr,
                     "Type Srtcp was passed to this method, but we were unable to convert the message to an "
                     "EncryptedRtcpMessage");
        TAVRIN_CHECK(encrypted->TryGetOriginalBuffer2(&data), "The rtcp message should contain the original buffer.");
    } else if (mediaType == pipeline::MediaType::kRtcp) {
        auto decrypted = std::dynamic_pointer_cast<parsing::RtcpDecryptedCompoundMessage>(message);
        TAVRIN_CHECK(decrypted != nullptr,
                     "Type Rtcp was passed to this method, but we were unable to convert the message to a "
                     "DecryptedRtcpMessage");
        if (!writer_->TryWritePayloadToBuffer(decrypted, &data)) {
            return false;
        }
    } else {
        TAVRIN_FAIL("Expected an RTCP media type, but instead was provided [" << mediaType << "]");
    }
    const auto index = message->GetIndex();
    pipeline::rtcp::RtcpPayloadInfo info;
    info.type = static_cast<uint64_t>(message->GetMessageType());
    info.headerSizeInBytes = static_cast<uint32_t>(message->GetLengthBeforePotentiallyEncryptedPortion());
    info.footerSizeInBytes = FooterLength(*message);
    const auto now = pipeline::Payload::TimeStamp(timeProvider_->GetSteadyClockTimePoint().time_since_epoch());
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(std::move(data))
        .WithMediaType(mediaType)
        .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
        .WithSequenceNumber(index ? index->GetSrtcpIndex() : 0)
        .WithLocalTimeStamp(now)
        .WithSegmentStartTimeStamp(now)
        .WithTimeStamp(pipeline::Payload::TimeStamp(std::numeric_limits<int64_t>::min()))
        .WithTimeStampRepresentation(static_cast<pipeline::TimeStampRepresentation>(0))
        .WithDuration(pipeline::Payload::Duration(0))
        .WithRtpTimeStamp(0)
        .WithMarker(static_cast<pipeline::MediaMarker>(0))
        .WithExtendedMarker(static_cast<pipeline::ExtendedMediaMarker>(0))
        .WithFragMarker(0)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(message->GetSenderSsrc().ssrcIdentifier))
        .WithPayloadInfo(pipeline::PayloadInfo(info, mediaType));
    *payload = builder.BuildPayloadWithMoving();
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
