/*
 * Keeps a bounded number of the newest entries in each list of LogEntryListsByLevel. It takes no
 * lock itself; MemoryLogSink calls it under its own mutex.
 */
#include "Common/Logging/MostRecentByLevelLogEntryStoreStrategy.h"

#include "Logging/LogEntryListsByLevel.h"

namespace tavrin {
namespace logging {

MostRecentByLevelLogEntryStoreStrategy::MostRecentByLevelLogEntryStoreStrategy(size_t maximumPerLevel)
    : maximumPerLevel_(maximumPerLevel), lists_(std::make_unique<LogEntryListsByLevel>()) {}

MostRecentByLevelLogEntryStoreStrategy::~MostRecentByLevelLogEntryStoreStrategy() = default;

void MostRecentByLevelLogEntryStoreStrategy::Store(const std::shared_ptr<LogEntry>& entry) {
    auto& list = lists_->ListOf(*entry);
    list.push_front(entry);
    // New entries go in front, so the oldest leave from the back; a maximum of 0 keeps none.
    while (list.size() > maximumPerLevel_) {
        list.pop_back();
    }
}

std::list<std::shared_ptr<LogEntry>> MostRecentByLevelLogEntryStoreStrategy::GetMessages() const {
    return lists_->Concatenated();
}

}  // namespace logging
}  // namespace tavrin
