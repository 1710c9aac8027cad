#pragma once

#include "Common/Logging/ILogEntryStoreStrategy.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace logging {

class LogEntryListsByLevel;

// Keeps the most recent entries of each level, newest first, up to the maximum per level.
class MostRecentByLevelLogEntryStoreStrategy : public ILogEntryStoreStrategy {
public:
    explicit MostRecentByLevelLogEntryStoreStrategy(size_t maximumPerLevel);
    ~MostRecentByLevelLogEntryStoreStrategy() override;

    void Store(const std::shared_ptr<LogEntry>& entry) override;
    std::list<std::shared_ptr<LogEntry>> GetMessages() const override;

private:
    size_t maximumPerLevel_;
    std::unique_ptr<LogEntryListsByLevel> lists_;
};

}  // namespace logging
}  // namespace tavrin
