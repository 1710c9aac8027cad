#pragma once

#include "Common/Logging/LogEntry.h"

#include <list>
#include <memory>

namespace tavrin {
namespace logging {

// Decides which entries the memory sink retains.
class ILogEntryStoreStrategy {
public:
    virtual ~ILogEntryStoreStrategy() = default;

    virtual void Store(const std::shared_ptr<LogEntry>& entry) = 0;
    // The retained entries, level by level from All to Off.
    virtual std::list<std::shared_ptr<LogEntry>> GetMessages() const = 0;
};

}  // namespace logging
}  // namespace tavrin
