#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// What every response monitor is given: the clock and the event handler factory.
struct DtlsMessageResponseMonitorFactory {
    DtlsMessageResponseMonitorFactory(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                      const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
        : timeProvider(timeProvider), eventHandlerFactory(eventHandlerFactory) {}

    const std::shared_ptr<const environment::ITimeProvider> timeProvider;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
