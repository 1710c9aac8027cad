#pragma once

#include "Media/Video/IHardwareH264StrategyFactory.h"

namespace tavrin {
namespace media {
namespace video {
namespace apple {

// The platform's H.264 codec (on Linux the stand-in over OpenH264). Keeps nothing: every call makes
// a new strategy. Decoding in mode Off is the software decoder's.
class AppleH264StrategyFactory final : public IHardwareH264StrategyFactory {
public:
    std::shared_ptr<IH264VideoEncodingStrategy> CreateEncoding(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const environment::IDeviceInfoProvider>& deviceInfoProvider,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& converterStrategy,
        const std::shared_ptr<logging::Logger>& logger) const override;

    std::shared_ptr<IH264VideoDecodingStrategy> CreateDecoding(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<H264BitStreamParser>& bitStreamParser,
        bool resetWhenBackgrounded, const HardwareAcceleratedDecodingMode& mode) const override;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
