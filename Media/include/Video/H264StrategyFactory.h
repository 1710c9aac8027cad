#pragma once

#include "Media/Video/EncoderType.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <memory>
#include <vector>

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
namespace threading {
class IDispatcherFactory;
}  // namespace threading
namespace media {
enum class HardwareAcceleratedDecodingMode : int32_t;
class IPayloadToNativeFrameConverterStrategy;
namespace video {

class H264BitStreamParser;
class H264VideoEncodingUtilities;
class IH264VideoDecodingStrategy;
class IH264VideoEncodingStrategy;
class IHardwareH264StrategyFactory;

// Chooses the H.264 codec: OpenH264 or the platform's hardware codec for encoding, the hardware
// factory (which falls back to OpenH264 when hardware decoding is off) for decoding, and the colour
// conversion the chosen encoder needs in front of it. Every call makes new objects.
class H264StrategyFactory final {
public:
    using ConverterStrategyFactory = generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>;
    using BitStreamParserFactory = generic::IFactory<H264BitStreamParser, meta::TypeList<>>;

    H264StrategyFactory(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const environment::IDeviceInfoProvider>& deviceInfoProvider,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusNotifier,
        const std::shared_ptr<const ConverterStrategyFactory>& converterStrategyFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<const H264VideoEncodingUtilities>& encodingUtilities,
        const std::shared_ptr<const BitStreamParserFactory>& bitStreamParserFactory,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<const IHardwareH264StrategyFactory>& hardwareFactory);

    // The encoder type of a stream's options; without options, hardware.
    std::shared_ptr<IH264VideoEncodingStrategy> CreateH264EncodingStrategy(
        const boost::optional<EncoderType>& encoderType) const;
    // The decoding mode and background flag of a stream's options.
    std::shared_ptr<IH264VideoDecodingStrategy> CreateH264DecodingStrategy(const HardwareAcceleratedDecodingMode& mode,
                                                                           bool resetWhenBackgrounded) const;
    // Without options: mode Automatic, following the application's background state.
    std::shared_ptr<IH264VideoDecodingStrategy> CreateH264DecodingStrategy() const;
    // One colour-space conversion filter to the formats the encoder takes.
    std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> CreateColorSpaceConversionFiltersForEncoder(
        const pipeline::MediaProtocol& inputProtocol, EncoderType encoderType) const;

    // OpenH264 and hardware stay; every other type becomes hardware.
    static EncoderType GetEffectiveEncoderType(EncoderType requested);

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const environment::IDeviceInfoProvider> deviceInfoProvider_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusNotifier_;
    const std::shared_ptr<const ConverterStrategyFactory> converterStrategyFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const H264VideoEncodingUtilities> encodingUtilities_;
    const std::shared_ptr<const BitStreamParserFactory> bitStreamParserFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const IHardwareH264StrategyFactory> hardwareFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
