#include "Media/Converter/RtpRenderDeviceFromAudioFactory.h"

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

pipeline::PayloadInfo DefaultAudioInfo() {
    pipeline::audio::AudioPayloadInfo info;
    info.channels = pipeline::audio::AudioChannels::kMono;
    info.sampleRate = 48000;
    info.samples = 0;
    return pipeline::PayloadInfo(info);
}

}  // namespace

std::shared_ptr<RtpRenderDeviceAdapter> RtpRenderDeviceFromAudioFactory::CreateRtpRenderDevice(
    const protocol::sdp::SdpRtpPayloadType& payloadType, const pipeline::MediaProtocol& protocol,
    const std::shared_ptr<IRenderDevice>& device) const {
    const auto decoder = std::make_shared<RtpDecoderFilter>(
        pipeline::MediaType::kAudio, RtpDecoderFilter::PayloadTypeMap{{payloadType, protocol}}, payloadFactory_,
        logger_, std::chrono::microseconds(40000), DefaultAudioInfo());
    const auto bufferType =
        std::make_shared<pipeline::MediaDataBufferTypeEnsuringFilter<memory::IBuffer, pipeline::SharedPayloadFlow>>(
            std::const_pointer_cast<memory::BufferFactory>(bufferFactory_), payloadFactory_);
    return std::make_shared<RtpRenderDeviceAdapter>(decoder, bufferType, device);
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
