#pragma once

#include "Sdk/Express/StreamSelectionStrategy.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace sdk {
namespace api {
namespace express {

class IStreamSelector;
class StreamSelectorUtilities;

// What the stream selectors of each selection strategy are built from.
class StreamSelectorStrategyFactory {
public:
    StreamSelectorStrategyFactory(std::shared_ptr<const StreamSelectorUtilities> streamSelectorUtilities,
                                  std::shared_ptr<logging::Logger> logger)
        : streamSelectorUtilities_(std::move(streamSelectorUtilities)), logger_(std::move(logger)) {}

    // A new selector on every call; throws for a value outside the enumeration.
    std::shared_ptr<IStreamSelector> CreateStrategy(const tavrin::express::StreamSelectionStrategy& strategy) const;

    const std::shared_ptr<const StreamSelectorUtilities>& GetStreamSelectorUtilities() const {
        return streamSelectorUtilities_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<const StreamSelectorUtilities> streamSelectorUtilities_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
