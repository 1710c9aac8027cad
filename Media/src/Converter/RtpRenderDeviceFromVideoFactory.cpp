#include "Media/Converter/RtpRenderDeviceFromVideoFactory.h"

#include "Common/Memory/BufferFactory.h"
#include "Media/RtpDecoderFilter.h"
#include "Media/RtpRenderDeviceAdapter.h"
#include "Pipeline/MediaDataBufferTypeEnsuringFilter.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>

namespace tavrin {
namespace media {
namespace converter {

namespace {

pipeline::PayloadInfo DefaultVideoInfo() {
    pipeline::video::VideoPayloadInfo info;
    info.marker = pipeline::video::VideoMediaMarker::kNone;
    info.displayDimensions = pipeline::video::Dimensions{480, 360};
    info.storageDimensions = pipeline::video::Dimensions{480, 360};
    info.sourceDeviceFacingMode = pipeline::SourceDeviceFacingMode::kUndefined;
    info.frameNumber = -1;
    info.interlacingMode = pipeline::video::InterlacingMode::kProgressive;
    return pipeline::PayloadInfo(info);
}

}  // namespace

std::shared_ptr<RtpRenderDeviceAdapter> RtpRenderDeviceFromVideoFactory::CreateRtpRenderDevice(
    const protocol::sdp::SdpRtpPayloadType& payloadType, const pipeline::MediaProtocol& protocol,
    const std::shared_ptr<IRenderDevice>& device) const {
    const auto decoder = std::make_shared<RtpDecoderFilter>(
        pipeline::MediaType::kVideo, RtpDecoderFilter::PayloadTypeMap{{payloadType, protocol}}, payloadFactory_,
        logger_, std::chrono::microseconds(66666), DefaultVideoInfo());
    const auto bufferType =
        std::make_shared<pipeline::MediaDataBufferTypeEnsuringFilter<memory::IBuffer, pipeline::SharedPayloadFlow>>(
            std::const_pointer_cast<memory::BufferFactory>(bufferFactory_), payloadFactory_);
    return std::make_shared<RtpRenderDeviceAdapter>(decoder, bufferType, device);
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
