#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Media/RtpDecoderFilter.h"
#include "Media/RtpRenderDeviceAdapter.h"
#include "Pipeline/MediaDataBufferTypeEnsuringFilter.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace media {
namespace converter {

// The adapter both RTP render-device factories make: RTP of one payload type decoded into media payloads
// of one protocol, each in a buffer of its own, rendered into the device.
inline std::shared_ptr<RtpRenderDeviceAdapter> CreateDecodingRtpRenderDevice(
    pipeline::MediaType mediaType, const protocol::sdp::SdpRtpPayloadType& payloadType,
    const pipeline::MediaProtocol& protocol, const std::shared_ptr<IRenderDevice>& device,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory, const std::shared_ptr<logging::Logger>& logger,
    std::chrono::microseconds defaultDuration, const pipeline::PayloadInfo& defaultInfo) {
    const auto decoder =
        std::make_shared<RtpDecoderFilter>(mediaType, RtpDecoderFilter::PayloadTypeMap{{payloadType, protocol}},
                                           payloadFactory, logger, defaultDuration, defaultInfo);
    const auto bufferType =
        std::make_shared<pipeline::MediaDataBufferTypeEnsuringFilter<memory::IBuffer, pipeline::SharedPayloadFlow>>(
            std::const_pointer_cast<memory::BufferFactory>(bufferFactory), payloadFactory);
    return std::make_shared<RtpRenderDeviceAdapter>(decoder, bufferType, device);
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
