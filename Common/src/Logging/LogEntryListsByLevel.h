#pragma once

#include "Common/Logging/LogEntry.h"

#include <array>
#include <list>
#include <memory>

namespace tavrin {
namespace logging {

// One list of entries per level, the storage of the by-level strategies.
class LogEntryListsByLevel {
public:
    using List = std::list<std::shared_ptr<LogEntry>>;
    static constexpr size_t kLevelCount = 8;

    // The list of the entry's level; an out-of-range level counts as Off.
    List& ListOf(const LogEntry& entry) {
        const size_t index = static_cast<size_t>(entry.level);
        return lists_[index < kLevelCount ? index : kLevelCount - 1];
    }

    List Concatenated() const {
        List all;
        for (const auto& list : lists_) {
            all.insert(all.end(), list.begin(), list.end());
        }
        return all;
    }

private:
    std::array<List, kLevelCount> lists_;
};

}  // namespace logging
}  // namespace tavrin
