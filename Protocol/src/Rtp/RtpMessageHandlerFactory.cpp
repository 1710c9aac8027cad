/*
 * Keeps the collaborators that its handlers have in common and joins them, on each call, with the
 * timer factory, filters and logger of one caller.
 */
#include "Rtp/RtpMessageHandlerFactory.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// Taken by value and moved, so a caller that passes temporaries pays for no extra reference count.
RtpMessageHandlerFactory::RtpMessageHandlerFactory(
    std::shared_ptr<const RtpBufferToPipelinePayloadConverter> converter,
    std::shared_ptr<const IRtpStreamSourceFactory> rtpStreamSourceFactory,
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory, std::shared_ptr<logging::Logger> logger)
    : converter_(std::move(converter)),
      rtpStreamSourceFactory_(std::move(rtpStreamSourceFactory)),
      bufferFactory_(std::move(bufferFactory)),
      disposableFactory_(std::move(disposableFactory)),
      eventHandlerFactory_(std::move(eventHandlerFactory)),
      logger_(std::move(logger)) {}

std::shared_ptr<RtpMessageHandler> RtpMessageHandlerFactory::CreateRtpMessageHandler(
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpMessageHandler::Flow>>>& payloadFilters,
    const std::shared_ptr<logging::Logger>& logger) const {
    // Two loggers meet here: logger_ gives only the name, the caller's logger the key and the
    // flag. Both are dereferenced unchecked, so neither may be null.
    const auto handlerLogger =
        std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
    // Shared ownership is required, as the handler derives from enable_shared_from_this.
    return std::make_shared<RtpMessageHandler>(converter_, timerFactory, rtpStreamSourceFactory_, bufferFactory_,
                                               disposableFactory_, eventHandlerFactory_, payloadFilters, handlerLogger);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
