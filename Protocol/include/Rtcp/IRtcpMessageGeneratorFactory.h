#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Rtcp/IRtcpMessageGenerator.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the generator of the compound messages sent to one subscriber's media section: sender
// reports copied from the incoming ones with the local section's CNAME, own TMMBN as the remote
// section allows, goodbyes. Immutable; any thread.
class IRtcpMessageGeneratorFactory {
public:
    struct Services {
        std::shared_ptr<memory::BufferFactory> bufferFactory;
        std::shared_ptr<environment::ITimeProvider> timeProvider;
        // Names the products' loggers.
        std::shared_ptr<logging::Logger> logger;
    };

    // For callers outside this module. Throws std::invalid_argument when a service is missing.
    static std::shared_ptr<const IRtcpMessageGeneratorFactory> Create(const Services& services);

    virtual ~IRtcpMessageGeneratorFactory() = default;

    // Without a local cname the generator makes goodbyes only.
    virtual std::shared_ptr<IRtcpMessageGenerator> CreateRtcpMessageGenerator(
        const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
