#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/Parsing/IRtcpMessage.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// An RTCP message as a pipeline payload of an RTCP or SRTCP media type: SRTCP shares the received
// bytes, RTCP is written anew; SN the 31-bit SRTCP index (0 without one), Id the sender SSRC.
// Immutable; any thread.
class IRtcpMessageToPipelinePayloadConverter {
public:
    struct Services {
        std::shared_ptr<memory::BufferFactory> bufferFactory;
        std::shared_ptr<environment::ITimeProvider> timeProvider;
    };

    // For callers outside this module. Throws std::invalid_argument when a service is missing.
    static std::shared_ptr<const IRtcpMessageToPipelinePayloadConverter> Create(const Services& services);

    virtual ~IRtcpMessageToPipelinePayloadConverter() = default;

    // Throws for a media type other than RTCP and SRTCP, or a message of the other kind; false when
    // the message cannot be written.
    virtual bool TryConvertToPayload(const std::shared_ptr<parsing::IRtcpMessage>& message,
                                     const pipeline::MediaType& mediaType,
                                     std::shared_ptr<pipeline::Payload>* payload) const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
