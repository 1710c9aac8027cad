#pragma once

#include <memory>

namespace tavrin {
namespace environment {
class IDeviceInfoProvider;
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace os {
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
}  // namespace pipeline
namespace media {
enum class HardwareAcceleratedDecodingMode : int32_t;
class IPayloadToNativeFrameConverterStrategy;
namespace video {

class H264BitStreamParser;
class IH264VideoDecodingStrategy;
class IH264VideoEncodingStrategy;

// The platform's hardware H.264 codec as the H.264 strategy factory asks for it. Each call makes new
// strategies. For the decoding mode Off the decoder is the software one.
class IHardwareH264StrategyFactory {
public:
    virtual ~IHardwareH264StrategyFactory() = default;

    virtual std::shared_ptr<IH264VideoEncodingStrategy> CreateEncoding(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const environment::IDeviceInfoProvider>& deviceInfoProvider,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& converterStrategy,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    virtual std::shared_ptr<IH264VideoDecodingStrategy> CreateDecoding(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<H264BitStreamParser>& bitStreamParser,
        bool resetWhenBackgrounded, const HardwareAcceleratedDecodingMode& mode) const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
