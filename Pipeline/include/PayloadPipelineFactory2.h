/*
 * Creates a fresh builder per call and registers the logging decorator on it before returning it,
 * so the filters a caller adds afterwards are wrapped.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "DebugOnlyPayloadFilterDecorator.h"
#include "LoggingPayloadFilterFactory.h"
#include "PayloadPipelineBuilder2.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace pipeline {

// Hands out pipeline builders that log each stage's payloads while debug logging is on.
template <typename T>
class PayloadPipelineFactory2 {
public:
    explicit PayloadPipelineFactory2(std::shared_ptr<logging::Logger> defaultLogger)
        : defaultLogger_(std::move(defaultLogger)) {}

    std::shared_ptr<PayloadPipelineBuilder2<T>> CreatePayloadPipelineBuilder(
        const std::shared_ptr<logging::Logger>& logger = nullptr) const {
        auto builder = std::make_shared<PayloadPipelineBuilder2<T>>();
        // A null logger, which is also the default argument, falls back to the factory's own.
        auto factory = std::make_shared<LoggingPayloadFilterFactory<T>>(logger != nullptr ? logger : defaultLogger_);
        // Must come before any AddFilter, which applies only decorators already registered; those
        // the caller adds later wrap outside this one.
        builder->AddDecorator(std::make_shared<DebugOnlyPayloadFilterDecorator<T>>(std::move(factory)));
        return builder;
    }

private:
    const std::shared_ptr<logging::Logger> defaultLogger_;
};

}  // namespace pipeline
}  // namespace tavrin
