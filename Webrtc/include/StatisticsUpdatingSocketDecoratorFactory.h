#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Statistics/PointFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// What each peer connection's statistics-updating socket decorators are made with, besides the
// connection's own time-series builder factory.
struct StatisticsUpdatingSocketDecoratorFactory {
    std::shared_ptr<const statistics::PointFactory> pointFactory;
    std::shared_ptr<logging::Logger> logger;
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory;
};

}  // namespace webrtc
}  // namespace tavrin
