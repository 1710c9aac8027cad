#pragma once

#include "Common/Logging/ILogEntryStoreStrategy.h"
#include "Common/Logging/ILogSink.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <unordered_set>

namespace tavrin {
namespace logging {

// Retains a selection of log lines in memory (chosen by the store strategy) for later collection.
class MemoryLogSink : public ILogSink {
public:
    explicit MemoryLogSink(const std::shared_ptr<ILogEntryStoreStrategy>& strategy);

    void Consume(const ILogRecord& record) override;

    // Every retained entry once, also when both stores of a composite keep it.
    std::unordered_set<std::shared_ptr<LogEntry>> GetStoredLogEntriesUnique() const;

    // Writes the retained lines, oldest first, each followed by a newline; with limitEntries only
    // the newest maximumEntries. Lines stamped within the same microsecond are all written, in
    // their order of arrival, and every line keeps its bytes as logged.
    std::ostream& Replay(std::ostream& stream, bool limitEntries, size_t maximumEntries) const;

private:
    std::shared_ptr<ILogEntryStoreStrategy> strategy_;
    mutable std::mutex mutex_;
    uint64_t nextSequence_ = 0;
};

}  // namespace logging
}  // namespace tavrin
