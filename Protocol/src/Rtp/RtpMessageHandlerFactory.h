/*
 * Splits what a handler needs into parts fixed at construction, which its handlers share, and
 * parts given per call, which belong to one caller. Creation reads the fixed parts and changes
 * none of them.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Rtp/IRtpStreamSourceFactory.h"
#include "Rtp/RtpBufferToPipelinePayloadConverter.h"
#include "Rtp/RtpMessageHandler.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Makes the RTP message handler of each socket registry, with a logger of this factory's name and the
// caller's key and flag. Immutable; any thread.
class RtpMessageHandlerFactory {
public:
    // Stores the pointers without checking them; a null logger would show only in the first
    // CreateRtpMessageHandler call, which reads its name.
    RtpMessageHandlerFactory(std::shared_ptr<const RtpBufferToPipelinePayloadConverter> converter,
                             std::shared_ptr<const IRtpStreamSourceFactory> rtpStreamSourceFactory,
                             std::shared_ptr<const memory::BufferFactory> bufferFactory,
                             std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                             std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
                             std::shared_ptr<logging::Logger> logger);

    // Returns a new handler on each call and keeps no reference to it, so the caller decides how
    // long it lives. The caller's logger must not be null.
    std::shared_ptr<RtpMessageHandler> CreateRtpMessageHandler(
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<RtpMessageHandler::Flow>>>& payloadFilters,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    // Const pointers set once: concurrent creations can copy them without a lock.
    const std::shared_ptr<const RtpBufferToPipelinePayloadConverter> converter_;
    const std::shared_ptr<const IRtpStreamSourceFactory> rtpStreamSourceFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    // Source of the name alone; handlers get a logger of their own.
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
