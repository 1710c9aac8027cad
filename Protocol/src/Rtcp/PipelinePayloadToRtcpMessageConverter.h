#pragma once

#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/Parsing/IRtcpMessage.h"
#include "Rtcp/Parsing/RtcpDecryptedCompoundMessageReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Reads the compound message back out of an RTCP payload, its footer by the payload's info.
class PipelinePayloadToRtcpMessageConverter {
public:
    explicit PipelinePayloadToRtcpMessageConverter(
        std::shared_ptr<const parsing::RtcpDecryptedCompoundMessageReader> compoundReader);

    // Throws for a payload that is not RTCP or has no header.
    bool TryConvertToRtcpMessage(const std::shared_ptr<pipeline::Payload>& payload,
                                 std::shared_ptr<parsing::IRtcpMessage>* message) const;

private:
    const std::shared_ptr<const parsing::RtcpDecryptedCompoundMessageReader> compoundReader_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
