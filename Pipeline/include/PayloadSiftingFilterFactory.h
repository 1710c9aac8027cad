#pragma once

#include "Common/Logging/Logger.h"
#include "IPayloadSiftingStrategy.h"
#include "PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Makes sifting filters that log their drops through the factory's logger.
class PayloadSiftingFilterFactory {
public:
    explicit PayloadSiftingFilterFactory(std::shared_ptr<logging::Logger> logger) : logger_(std::move(logger)) {}

    std::shared_ptr<ISharedPayloadFilter> CreatePayloadSiftingImmutableFilter(
        const std::shared_ptr<const IPayloadSiftingStrategy>& strategy) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace pipeline
}  // namespace tavrin
