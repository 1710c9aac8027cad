/*
 * Keeps the first entries of each level up to a maximum and drops later ones, so a flood at one
 * level cannot displace entries of another. GetMessages returns them grouped by level in ascending
 * order, and in order of arrival within a level.
 */
#include "Common/Logging/InitialByLevelLogEntryStoreStrategy.h"

#include "Logging/LogEntryListsByLevel.h"

namespace tavrin {
namespace logging {

InitialByLevelLogEntryStoreStrategy::InitialByLevelLogEntryStoreStrategy(size_t maximumPerLevel)
    : maximumPerLevel_(maximumPerLevel), lists_(std::make_unique<LogEntryListsByLevel>()) {}

// Defined here because destroying the unique_ptr needs the complete type of LogEntryListsByLevel.
InitialByLevelLogEntryStoreStrategy::~InitialByLevelLogEntryStoreStrategy() = default;

void InitialByLevelLogEntryStoreStrategy::Store(const std::shared_ptr<LogEntry>& entry) {
    auto& list = lists_->ListOf(*entry);
    if (list.size() < maximumPerLevel_) {
        list.push_back(entry);
    }
}

std::list<std::shared_ptr<LogEntry>> InitialByLevelLogEntryStoreStrategy::GetMessages() const {
    return lists_->Concatenated();
}

}  // namespace logging
}  // namespace tavrin
