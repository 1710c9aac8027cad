#pragma once

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace stream {
namespace switching {
namespace groups {
// Makes the strategies that compute the output time stamps of a switching group.
class GroupTimeStampCalculationStrategyFactory final {
public:
    explicit GroupTimeStampCalculationStrategyFactory(const std::shared_ptr<logging::Logger>& logger)
        : logger_(logger) {}

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
