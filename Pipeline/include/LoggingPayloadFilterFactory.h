/*
 * Decorates filters one at a time: each call to CreatePayloadFilter makes a new
 * LoggingPayloadFilter from the given filter and the logger that the whole factory shares.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "IDecoratingPayloadFilterFactory2.h"
#include "LoggingPayloadFilter.h"

#include <memory>
#include <optional>
#include <utility>

namespace tavrin {
namespace pipeline {

// Wraps each added filter in a LoggingPayloadFilter on the factory's logger.
template <typename T>
class LoggingPayloadFilterFactory : public IDecoratingPayloadFilterFactory2<T> {
public:
    explicit LoggingPayloadFilterFactory(std::shared_ptr<logging::Logger> logger) : logger_(std::move(logger)) {}

    // The previous filter is ignored, so a filter is wrapped the same way wherever it stands in
    // the chain.
    std::shared_ptr<IPayloadFilter2<T>> CreatePayloadFilter(
        const std::optional<std::shared_ptr<IPayloadFilter2<T>>>& /*previous*/,
        const std::shared_ptr<IPayloadFilter2<T>>& filter) const override {
        return std::make_shared<LoggingPayloadFilter<T>>(filter, logger_);
    }

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace pipeline
}  // namespace tavrin
