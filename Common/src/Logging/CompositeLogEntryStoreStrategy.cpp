/*
 * Passes each entry to two strategies in turn and joins what they return, the first strategy's
 * messages ahead of the second's. The result is not sorted or stripped of duplicates, so an entry
 * that both strategies return appears twice.
 */
#include "Common/Logging/CompositeLogEntryStoreStrategy.h"

namespace tavrin {
namespace logging {

CompositeLogEntryStoreStrategy::CompositeLogEntryStoreStrategy(const std::shared_ptr<ILogEntryStoreStrategy>& first,
                                                               const std::shared_ptr<ILogEntryStoreStrategy>& second)
    : strategies_{first, second} {}

void CompositeLogEntryStoreStrategy::Store(const std::shared_ptr<LogEntry>& entry) {
    for (const auto& strategy : strategies_) {
        strategy->Store(entry);
    }
}

std::list<std::shared_ptr<LogEntry>> CompositeLogEntryStoreStrategy::GetMessages() const {
    std::list<std::shared_ptr<LogEntry>> all;
    for (const auto& strategy : strategies_) {
        // Splicing moves the nodes out of the returned temporary list instead of copying them.
        all.splice(all.end(), strategy->GetMessages());
    }
    return all;
}

}  // namespace logging
}  // namespace tavrin
