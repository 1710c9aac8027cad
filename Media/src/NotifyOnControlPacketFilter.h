#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace media {

// Raises its event for every control payload of the watched type; passes every payload on.
class NotifyOnControlPacketFilter final : public pipeline::ISharedPayloadFilter {
public:
    NotifyOnControlPacketFilter(pipeline::control::ControlPayloadType controlPayloadType,
                                const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                                const std::shared_ptr<logging::Logger>& logger);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

    // Where the creator registers its listeners.
    const std::shared_ptr<event::EventHandler<>>& GetEvent() const { return event_; }

private:
    const pipeline::control::ControlPayloadType controlPayloadType_;
    const std::shared_ptr<event::EventHandler<>> event_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
