#pragma once

#include <memory>
#include <utility>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace sdk {
namespace api {
namespace express {

class StreamSelectorUtilities;

// What the stream selectors of each selection strategy are built from.
class StreamSelectorStrategyFactory {
public:
    StreamSelectorStrategyFactory(std::shared_ptr<const StreamSelectorUtilities> streamSelectorUtilities,
                                  std::shared_ptr<logging::Logger> logger)
        : streamSelectorUtilities_(std::move(streamSelectorUtilities)), logger_(std::move(logger)) {}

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
