#pragma once

#include "Common/Disposable/DisposableFactory.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace event {

// Makes single-registration event handlers (Event/SingleRegistrationEventHandler.h).
class SingleRegistrationEventHandlerFactory {
public:
    explicit SingleRegistrationEventHandlerFactory(
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
        : disposableFactory_(std::move(disposableFactory)) {}

    template <typename THandler>
    std::shared_ptr<THandler> CreateEventHandler() const {
        return std::make_shared<THandler>(disposableFactory_);
    }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace event
}  // namespace tavrin
