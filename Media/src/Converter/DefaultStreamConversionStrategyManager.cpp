#include "Media/Converter/DefaultStreamConversionStrategyManager.h"

#include "Media/Converter/NoOperationStreamConversionStrategy.h"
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
    // Audio is not converted yet: its pairs resolve to a strategy that converts nothing, so the stream goes
    // out as it is.
    for (const auto& pair : {std::make_pair(MediaProtocol::kPcmu, MediaProtocol::kOpus),
                             std::make_pair(MediaProtocol::kPcm, MediaProtocol::kOpus),
                             std::make_pair(MediaProtocol::kPcm, MediaProtocol::kPcmu),
                             std::make_pair(MediaProtocol::kOpus, MediaProtocol::kPcmu)}) {
        manager_.AddStrategy(pair.first, pair.second, std::make_shared<NoOperationStreamConversionStrategy>());
    }
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
