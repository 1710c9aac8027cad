#pragma once

#include <memory>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace stream {
namespace switching {
namespace groups {
class GroupTimeStampCalculationStrategy;
struct GroupContext;

// Makes the strategies that compute the output time stamps of a switching group.
class GroupTimeStampCalculationStrategyFactory final {
public:
    explicit GroupTimeStampCalculationStrategyFactory(const std::shared_ptr<logging::Logger>& logger)
        : logger_(logger) {}

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // A strategy over the clock rates of the groups' descriptions.
    std::shared_ptr<GroupTimeStampCalculationStrategy> CreateGroupTimeStampCalculationStrategy(
        const std::vector<std::unique_ptr<const GroupContext>>& groupContexts) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
