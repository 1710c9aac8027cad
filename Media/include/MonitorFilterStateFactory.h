#pragma once

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {

// Makes the states of monitor filters, which report newly arriving and missing media payloads.
class MonitorFilterStateFactory final {
public:
    MonitorFilterStateFactory(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                              const std::shared_ptr<environment::ITimeProvider>& timeProvider)
        : eventHandlerFactory_(eventHandlerFactory), timeProvider_(timeProvider) {}

    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

private:
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
};

}  // namespace media
}  // namespace tavrin
