#include "Media/Converter/RtpRenderDeviceFromVideoFactory.h"

#include "Converter/DecodingRtpRenderDevice.h"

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
    return CreateDecodingRtpRenderDevice(pipeline::MediaType::kVideo, payloadType, protocol, device, payloadFactory_,
                                         bufferFactory_, logger_, std::chrono::microseconds(66666), DefaultVideoInfo());
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
