#pragma once

#include "Common/Logging/ILogEntryStoreStrategy.h"

#include <vector>

namespace tavrin {
namespace logging {

// Stores every entry with both strategies and lists theirs in order (an entry both keep twice).
class CompositeLogEntryStoreStrategy : public ILogEntryStoreStrategy {
public:
    CompositeLogEntryStoreStrategy(const std::shared_ptr<ILogEntryStoreStrategy>& first,
                                   const std::shared_ptr<ILogEntryStoreStrategy>& second);

    void Store(const std::shared_ptr<LogEntry>& entry) override;
    std::list<std::shared_ptr<LogEntry>> GetMessages() const override;

private:
    std::vector<std::shared_ptr<ILogEntryStoreStrategy>> strategies_;
};

}  // namespace logging
}  // namespace tavrin
