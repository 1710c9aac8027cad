#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
class IRenderDevice;
class RtpRenderDeviceAdapter;

namespace converter {

// Renders the RTP of one payload type of a video stream, as media payloads of one protocol, into a render
// device. Every call builds a new adapter.
class RtpRenderDeviceFromVideoFactory final {
public:
    RtpRenderDeviceFromVideoFactory(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                    const std::shared_ptr<logging::Logger>& logger)
        : payloadFactory_(payloadFactory), bufferFactory_(bufferFactory), logger_(logger) {}

    std::shared_ptr<RtpRenderDeviceAdapter> CreateRtpRenderDevice(const protocol::sdp::SdpRtpPayloadType& payloadType,
                                                                  const pipeline::MediaProtocol& protocol,
                                                                  const std::shared_ptr<IRenderDevice>& device) const;

private:
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
