/*
 * Chooses between two results at the moment Decorate runs: the factory's filter or the one passed
 * in. The choice is not revisited, so a later change of the debug flag affects only filters
 * decorated after it.
 */
#pragma once

#include "Common/Logging/LoggingConfigurationProvider.h"
#include "IDecoratingPayloadFilterFactory2.h"
#include "IPayloadFilterDecorator2.h"

#include <memory>
#include <optional>
#include <utility>

namespace tavrin {
namespace pipeline {

// Decorates through its factory only while debug logging is on, deciding when the filter is added.
template <typename T>
class DebugOnlyPayloadFilterDecorator : public IPayloadFilterDecorator2<T> {
public:
    explicit DebugOnlyPayloadFilterDecorator(std::shared_ptr<IDecoratingPayloadFilterFactory2<T>> factory)
        : factory_(std::move(factory)) {}

    std::shared_ptr<IPayloadFilter2<T>> Decorate(const std::optional<std::shared_ptr<IPayloadFilter2<T>>>& previous,
                                                 const std::shared_ptr<IPayloadFilter2<T>>& filter) const override {
        if (logging::LoggingConfigurationProvider::debugLoggingEnabled.load(std::memory_order_acquire)) {
            return factory_->CreatePayloadFilter(previous, filter);
        }
        // The same pointer goes back, so nothing is put in front of the filter and the factory is
        // not called.
        return filter;
    }

private:
    const std::shared_ptr<IDecoratingPayloadFilterFactory2<T>> factory_;
};

}  // namespace pipeline
}  // namespace tavrin
