#pragma once

#include <memory>

namespace tavrin {
namespace environment {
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
namespace video {

class H264BitStreamParser;
class H264VideoEncodingUtilities;
class IH264VideoDecodingStrategy;
class IH264VideoEncodingStrategy;

// Builds the OpenH264 strategies with their collaborators; each gets an OpenH264 log bridge of its own.
class OpenH264StrategyFactory final {
public:
    static std::shared_ptr<IH264VideoEncodingStrategy> CreateEncoding(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<const H264VideoEncodingUtilities>& encodingUtilities);

    // The status notifier and the parser are accepted for the hardware factory's sake and not used.
    static std::shared_ptr<IH264VideoDecodingStrategy> CreateDecoding(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<H264BitStreamParser>& bitStreamParser);
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
