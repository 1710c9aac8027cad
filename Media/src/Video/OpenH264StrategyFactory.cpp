/*
 * Wires up the OpenH264 encoding and decoding strategies. Each call builds a new strategy with its
 * own OpenH264Logger around the caller's logger, so codec traces and the strategy's messages both
 * draw on the logger passed in. No codec is created here: that waits until Initialize is called on
 * the strategy.
 */
#include "Media/Video/OpenH264StrategyFactory.h"

#include "Media/Video/OpenH264DecoderFactory.h"
#include "Media/Video/OpenH264Logger.h"
#include "Media/Video/OpenH264VideoDecodingStrategy.h"
#include "Media/Video/OpenH264VideoEncodingStrategy.h"

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<IH264VideoEncodingStrategy> OpenH264StrategyFactory::CreateEncoding(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const H264VideoEncodingUtilities>& encodingUtilities) {
    // The constructor takes the utilities before the logger, the reverse of this method's own
    // order.
    return std::make_shared<OpenH264VideoEncodingStrategy>(bufferFactory, payloadFactory, encodingUtilities, logger,
                                                           std::make_shared<OpenH264Logger>(logger));
}

// The two unnamed parameters have no effect on the result. The strategy keeps the decoder factory
// and calls it again whenever it has to replace its decoder.
std::shared_ptr<IH264VideoDecodingStrategy> OpenH264StrategyFactory::CreateDecoding(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& /*applicationStatusChangeNotifier*/,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<H264BitStreamParser>& /*bitStreamParser*/) {
    return std::make_shared<OpenH264VideoDecodingStrategy>(bufferFactory, payloadFactory, controlPacketFactory,
                                                           std::make_shared<OpenH264DecoderFactory>(), timeProvider,
                                                           logger, std::make_shared<OpenH264Logger>(logger));
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
