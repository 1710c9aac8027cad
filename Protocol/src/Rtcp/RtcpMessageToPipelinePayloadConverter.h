#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/IRtcpMessageToPipelinePayloadConverter.h"
#include "Protocol/Rtcp/Parsing/IRtcpMessage.h"
#include "Rtcp/Parsing/RtcpDecryptedCompoundMessageWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// A message as a pipeline payload: SRTCP shares the received bytes, RTCP is written anew. SN is
// the 31-bit SRTCP index (0 without one), Id the sender SSRC, and the info's header 8 bytes.
class RtcpMessageToPipelinePayloadConverter final : public IRtcpMessageToPipelinePayloadConverter {
public:
    RtcpMessageToPipelinePayloadConverter(std::shared_ptr<const parsing::RtcpDecryptedCompoundMessageWriter> writer,
                                          std::shared_ptr<const environment::ITimeProvider> timeProvider);

    // Throws for a media type other than RTCP and SRTCP, or a message of the other kind; false when
    // the message cannot be written.
    bool TryConvertToPayload(const std::shared_ptr<parsing::IRtcpMessage>& message,
                             const pipeline::MediaType& mediaType,
                             std::shared_ptr<pipeline::Payload>* payload) const override;

private:
    const std::shared_ptr<const parsing::RtcpDecryptedCompoundMessageWriter> writer_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
