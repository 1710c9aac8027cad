/*
 * Chooses the H.264 encoder and decoder implementations and the colour conversion that goes in
 * front of an encoder. Encoders come from OpenH264 or from the hardware factory, depending on the
 * requested type, while decoders come from the hardware factory. One mapping of the encoder type
 * serves both the encoder and its conversion filters, which keeps the two in step. The object
 * holds the shared dependencies and passes them to what it creates.
 */
#include "Media/Video/H264StrategyFactory.h"

#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/ColorSpaceConversionFilter.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/IH264VideoDecodingStrategy.h"
#include "Media/Video/IH264VideoEncodingStrategy.h"
#include "Media/Video/IHardwareH264StrategyFactory.h"
#include "Media/Video/OpenH264StrategyFactory.h"

namespace tavrin {
namespace media {
namespace video {
namespace {

// HardwareAcceleratedDecodingMode::Automatic.
constexpr int32_t kAutomatic = 0;

}  // namespace

// Just stores the dependencies; strategies, converters and parsers are made when a Create method
// is called.
H264StrategyFactory::H264StrategyFactory(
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
    const std::shared_ptr<const IHardwareH264StrategyFactory>& hardwareFactory)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      controlPacketFactory_(controlPacketFactory),
      deviceInfoProvider_(deviceInfoProvider),
      applicationStatusNotifier_(applicationStatusNotifier),
      converterStrategyFactory_(converterStrategyFactory),
      timeProvider_(timeProvider),
      logger_(logger),
      encodingUtilities_(encodingUtilities),
      bitStreamParserFactory_(bitStreamParserFactory),
      dispatcherFactory_(dispatcherFactory),
      hardwareFactory_(hardwareFactory) {}

// Reduces a requested type to one of two: OpenH264 stays as it is, and whatever else is asked for
// becomes HardwareH264. Code that picks something per encoder must go through here, or it may
// disagree with the encoder that is really created.
EncoderType H264StrategyFactory::GetEffectiveEncoderType(EncoderType requested) {
    return requested == EncoderType::OpenH264 ? EncoderType::OpenH264 : EncoderType::HardwareH264;
}

std::shared_ptr<IH264VideoEncodingStrategy> H264StrategyFactory::CreateH264EncodingStrategy(
    const boost::optional<EncoderType>& encoderType) const {
    // With no type given the choice is hardware, the same result as for a type other than
    // OpenH264.
    if (GetEffectiveEncoderType(encoderType.value_or(EncoderType::HardwareH264)) == EncoderType::OpenH264) {
        return OpenH264StrategyFactory::CreateEncoding(bufferFactory_, payloadFactory_, logger_, encodingUtilities_);
    }
    // The converter strategy is created anew for each hardware encoder, while the other arguments
    // are the shared members.
    return hardwareFactory_->CreateEncoding(bufferFactory_, payloadFactory_, deviceInfoProvider_,
                                            converterStrategyFactory_->Create(), logger_);
}

std::shared_ptr<IH264VideoDecodingStrategy> H264StrategyFactory::CreateH264DecodingStrategy(
    const HardwareAcceleratedDecodingMode& mode, bool resetWhenBackgrounded) const {
    // The mode is passed on as it is, so how far hardware is used is decided by the factory behind
    // this call. Each decoding strategy gets a bit stream parser from its own Create call.
    return hardwareFactory_->CreateDecoding(bufferFactory_, payloadFactory_, controlPacketFactory_,
                                            applicationStatusNotifier_, timeProvider_, logger_,
                                            bitStreamParserFactory_->Create(), resetWhenBackgrounded, mode);
}

// Decoding with the defaults: automatic hardware mode, and a reset when the application goes to
// the background.
std::shared_ptr<IH264VideoDecodingStrategy> H264StrategyFactory::CreateH264DecodingStrategy() const {
    return CreateH264DecodingStrategy(static_cast<HardwareAcceleratedDecodingMode>(kAutomatic), true);
}

// Returns a list with a single filter. The formats in it depend on the effective encoder type
// alone, not on the input protocol.
std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>
H264StrategyFactory::CreateColorSpaceConversionFiltersForEncoder(const pipeline::MediaProtocol& /*inputProtocol*/,
                                                                 EncoderType encoderType) const {
    // OpenH264 is set up with I420 only, whereas the hardware path also lists NV12. A requested
    // type that maps to hardware therefore gets both formats, even if it is not HardwareH264
    // itself.
    if (GetEffectiveEncoderType(encoderType) == EncoderType::OpenH264) {
        return {std::make_shared<ColorSpaceConversionFilter>(
            bufferFactory_, payloadFactory_, logger_,
            std::initializer_list<pipeline::MediaProtocol>{pipeline::MediaProtocol::kI420})};
    }
    return {std::make_shared<ColorSpaceConversionFilter>(
        bufferFactory_, payloadFactory_, logger_,
        std::initializer_list<pipeline::MediaProtocol>{pipeline::MediaProtocol::kI420,
                                                       pipeline::MediaProtocol::kNv12})};
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
