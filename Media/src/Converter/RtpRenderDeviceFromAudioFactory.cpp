#include "Media/Converter/RtpRenderDeviceFromAudioFactory.h"

#include "Converter/DecodingRtpRenderDevice.h"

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
    return CreateDecodingRtpRenderDevice(pipeline::MediaType::kAudio, payloadType, protocol, device, payloadFactory_,
                                         bufferFactory_, logger_, std::chrono::microseconds(40000), DefaultAudioInfo());
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
