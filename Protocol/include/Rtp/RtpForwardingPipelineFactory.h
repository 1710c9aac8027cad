#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/IRtpMessageSource.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// For callers outside this module: pipelines that hand received RTP on to another sender whole. A
// receive path's payload holds no fixed header; the pipeline writes it back from the payload's
// fields, in a block of its own in front of the received bytes, which are not copied. Immutable;
// any thread.
class RtpForwardingPipelineFactory {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;
    using Pipeline = pipeline::IPayloadPipeline2<Flow>;

    struct Services {
        std::shared_ptr<memory::BufferFactory> bufferFactory;
        std::shared_ptr<logging::Logger> logger;
    };

    virtual ~RtpForwardingPipelineFactory() = default;

    // Throws std::invalid_argument when a service is missing.
    static std::shared_ptr<const RtpForwardingPipelineFactory> Create(const Services& services);

    // RTP and SRTP payloads reach the destination's PublishRtpMessage with their header; a payload
    // that has its header already passes unchanged, other payloads are not published.
    virtual std::shared_ptr<Pipeline> CreateForwardingPipeline(
        const std::shared_ptr<IRtpMessageSource>& destination) const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
