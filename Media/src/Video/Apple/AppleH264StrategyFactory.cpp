/*
 * Picks the H.264 strategy objects for Apple platforms. An encoder request yields the platform
 * encoder, while a decoder request depends on the mode: value 2 goes to OpenH264StrategyFactory,
 * and other values give the platform decoder. Both platform strategies call shared_from_this, so
 * they have to be owned by a shared_ptr, as they are here. Their constructors just store the
 * arguments; no session exists until the caller initializes or feeds them.
 */
#include "Media/Video/Apple/AppleH264StrategyFactory.h"

#include "Media/Video/OpenH264StrategyFactory.h"
#include "Video/Apple/AppleH264VideoDecodingStrategy.h"
#include "Video/Apple/AppleH264VideoEncodingStrategy.h"

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

// Must stay equal to the value AppleH264VideoDecodingStrategy.cpp names "Off", which it checks
// again in TrySetup.
constexpr int32_t kModeOff = 2;

}  // namespace

std::shared_ptr<IH264VideoEncodingStrategy> AppleH264StrategyFactory::CreateEncoding(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const environment::IDeviceInfoProvider>& deviceInfoProvider,
    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& converterStrategy,
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<AppleH264VideoEncodingStrategy>(bufferFactory, payloadFactory, deviceInfoProvider,
                                                            converterStrategy, logger);
}

std::shared_ptr<IH264VideoDecodingStrategy> AppleH264StrategyFactory::CreateDecoding(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<H264BitStreamParser>& bitStreamParser,
    bool resetWhenBackgrounded, const HardwareAcceleratedDecodingMode& mode) const {
    // The software path takes neither resetWhenBackgrounded nor the mode, so both are without
    // effect once this branch is chosen.
    if (static_cast<int32_t>(mode) == kModeOff) {
        return OpenH264StrategyFactory::CreateDecoding(bufferFactory, payloadFactory, controlPacketFactory,
                                                       applicationStatusChangeNotifier, timeProvider, logger,
                                                       bitStreamParser);
    }
    // The mode travels on only for the check in TrySetup; value 2 does not get this far.
    return std::make_shared<AppleH264VideoDecodingStrategy>(bufferFactory, payloadFactory, controlPacketFactory,
                                                            applicationStatusChangeNotifier, timeProvider, logger,
                                                            bitStreamParser, resetWhenBackgrounded, mode);
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
