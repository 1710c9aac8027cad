#pragma once

#include "Common/Logging/ILogEntryStoreStrategy.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace logging {

class LogEntryListsByLevel;

// Keeps the first entries ever stored at each level, up to the maximum per level.
class InitialByLevelLogEntryStoreStrategy : public ILogEntryStoreStrategy {
public:
    explicit InitialByLevelLogEntryStoreStrategy(size_t maximumPerLevel);
    ~InitialByLevelLogEntryStoreStrategy() override;

    void Store(const std::shared_ptr<LogEntry>& entry) override;
    std::list<std::shared_ptr<LogEntry>> GetMessages() const override;

private:
    size_t maximumPerLevel_;
    std::unique_ptr<LogEntryListsByLevel> lists_;
};

}  // namespace logging
}  // namespace tavrin
