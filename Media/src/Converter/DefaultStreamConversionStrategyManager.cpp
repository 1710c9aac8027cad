#include "Media/Converter/DefaultStreamConversionStrategyManager.h"

#include "Media/Converter/AudioStreamConversionStrategy.h"
#include "Media/Converter/VideoStreamConversionStrategy.h"
#include "Protocol/Sdp/SdpDefaults.h"

namespace tavrin {
namespace media {
namespace converter {

void DefaultStreamConversionStrategyManager::RegisterDefaultStrategies() {
    using pipeline::MediaProtocol;
    const auto video = [this](MediaProtocol output, protocol::sdp::SdpRtpPayloadType payloadType) {
        return std::make_shared<VideoStreamConversionStrategy>(
            output, static_cast<uint8_t>(payloadType), streamManager_, streamAdapterFactory_,
            threadDispatchedStreamManager_, disposableFactory_, sdpStringReaderWriter_, bitRateControllerFactory_,
            bitRateLimitationMonitorFactory_, timeProvider_, payloadFactory_, payloadPipelineFactory_,
            payloadPipelineRenderDeviceFactory_, senderReportPipelineFactory_, bufferFactory_, eventHandlerFactory_,
            videoPipelineBuilderFactory_, payloadPipelineParametersFactory_, payloadPipelineObserverFactory_, logger_);
    };
    const auto vp8 = protocol::sdp::SdpDefaults::kVP8PayloadType;
    const auto h264 = protocol::sdp::SdpDefaults::kH264PayloadType;
    manager_.AddStrategy(MediaProtocol::kI420, MediaProtocol::kVp8, video(MediaProtocol::kVp8, vp8));
    manager_.AddStrategy(MediaProtocol::kNv12, MediaProtocol::kVp8, video(MediaProtocol::kVp8, vp8));
    manager_.AddStrategy(MediaProtocol::kUyvy, MediaProtocol::kVp8, video(MediaProtocol::kVp8, vp8));
    manager_.AddStrategy(MediaProtocol::kI420, MediaProtocol::kH264, video(MediaProtocol::kH264, h264));
    manager_.AddStrategy(MediaProtocol::kNv12, MediaProtocol::kH264, video(MediaProtocol::kH264, h264));
    const auto audio = [this](MediaProtocol output, protocol::sdp::SdpRtpPayloadType payloadType, uint64_t clockRate) {
        return std::make_shared<AudioStreamConversionStrategy>(
            output, payloadType, clockRate, audioConverter_, streamManager_, streamAdapterFactory_, disposableFactory_,
            sdpStringReaderWriter_, timeProvider_, payloadFactory_, senderReportPipelineFactory_, bufferFactory_,
            audioPipelineBuilderFactory_, payloadPipelineParametersFactory_, payloadPipelineObserverFactory_, logger_);
    };
    const auto opus = protocol::sdp::SdpDefaults::kOpusPayloadType;
    const auto pcmu = protocol::sdp::SdpDefaults::kPulseCodeModulationUPayloadType;
    const uint64_t narrowband = 8000;
    const uint64_t fullband = 48000;
    manager_.AddStrategy(MediaProtocol::kPcmu, MediaProtocol::kOpus, audio(MediaProtocol::kOpus, opus, narrowband));
    manager_.AddStrategy(MediaProtocol::kPcm, MediaProtocol::kOpus, audio(MediaProtocol::kOpus, opus, fullband));
    manager_.AddStrategy(MediaProtocol::kPcm, MediaProtocol::kPcmu, audio(MediaProtocol::kPcmu, pcmu, narrowband));
    manager_.AddStrategy(MediaProtocol::kOpus, MediaProtocol::kPcmu, audio(MediaProtocol::kPcmu, pcmu, narrowband));
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
