/*
 * Hands out a new data quality notifier builder on each call, giving it the same six collaborators
 * the factory got at construction. Those pointers are const and shared, so the factory has no
 * state that changes between calls.
 */
#pragma once

#include "Api/Kovra/DataQualityNotifierBuilder.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Makes data quality notifier builders over the collaborators every chain shares.
class DataQualityNotifierBuilderFactory {
public:
    DataQualityNotifierBuilderFactory(const std::shared_ptr<const DataQualityInfoBuilderFactory>& infoBuilderFactory,
                                      const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                      const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                      const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                      const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                      const std::shared_ptr<logging::Logger>& logger)
        : infoBuilderFactory_(infoBuilderFactory),
          disposableFactory_(disposableFactory),
          eventHandlerFactory_(eventHandlerFactory),
          timerFactory_(timerFactory),
          timeProvider_(timeProvider),
          logger_(logger) {}

    // Each call allocates a separate builder, so what is set on one does not reach another through
    // the factory. The arguments must keep the order of the builder's constructor.
    std::shared_ptr<DataQualityNotifierBuilder> CreateDataQualityNotifierBuilder() const {
        return std::make_shared<DataQualityNotifierBuilder>(
            infoBuilderFactory_, disposableFactory_, eventHandlerFactory_, timerFactory_, timeProvider_, logger_);
    }

private:
    // Nothing here checks for null: an empty pointer given to the constructor is passed on to the
    // builders as it is.
    const std::shared_ptr<const DataQualityInfoBuilderFactory> infoBuilderFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
