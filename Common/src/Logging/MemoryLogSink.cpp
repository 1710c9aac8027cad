/*
 * Keeps log records in memory so that they can be written out later in time order. Consume turns a
 * record into an entry and hands it to the strategy, which decides what is kept; Replay takes a
 * snapshot and sorts it. The mutex guards both the strategy and the sequence counter.
 */
#include "Common/Logging/MemoryLogSink.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace tavrin {
namespace logging {
namespace {

// Special times become sentinels that sort around real ones: negative infinity first, then real
// times, then missing or invalid ones, then positive infinity.
int64_t MicrosecondsSinceEpoch(const boost::optional<const boost::posix_time::ptime&>& timeStamp) {
    if (!timeStamp || timeStamp->is_not_a_date_time()) {
        return std::numeric_limits<int64_t>::max() - 1;
    }
    if (timeStamp->is_pos_infinity()) {
        return std::numeric_limits<int64_t>::max();
    }
    if (timeStamp->is_neg_infinity()) {
        return std::numeric_limits<int64_t>::min();
    }
    static const boost::posix_time::ptime kEpoch(boost::gregorian::date(1970, 1, 1));
    return (*timeStamp - kEpoch).total_microseconds();
}

}  // namespace

MemoryLogSink::MemoryLogSink(const std::shared_ptr<ILogEntryStoreStrategy>& strategy) : strategy_(strategy) {}

void MemoryLogSink::Consume(const ILogRecord& record) {
    auto entry = std::make_shared<LogEntry>();
    entry->timeStamp = MicrosecondsSinceEpoch(record.GetTimeStamp());
    const auto level = record.GetLogLevel();
    entry->level = level ? *level : LogLevel::All;
    entry->key = record.GetLogKey();
    const auto channel = record.GetChannel();
    if (channel) {
        entry->channel = *channel;
    }
    entry->message = record.GetFormattedMessage();

    // Numbering and storing share one lock, so sequence numbers follow the order of storing.
    std::lock_guard<std::mutex> lock(mutex_);
    entry->sequence = nextSequence_++;
    strategy_->Store(entry);
}

std::unordered_set<std::shared_ptr<LogEntry>> MemoryLogSink::GetStoredLogEntriesUnique() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto messages = strategy_->GetMessages();
    // Duplicates are dropped by pointer, not by content: two entries with equal text both stay.
    return std::unordered_set<std::shared_ptr<LogEntry>>(messages.begin(), messages.end());
}

std::ostream& MemoryLogSink::Replay(std::ostream& stream, bool limitEntries, size_t maximumEntries) const {
    const auto unique = GetStoredLogEntriesUnique();
    // Entries never change once stored, so they are sorted and written outside the lock.
    std::vector<std::shared_ptr<LogEntry>> entries(unique.begin(), unique.end());
    // The set has no order, so the sequence number decides between equal times.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a->timeStamp != b->timeStamp ? a->timeStamp < b->timeStamp : a->sequence < b->sequence;
    });
    // Skips the oldest entries: with 10 stored and a maximum of 3, the last 3 are written.
    const size_t skipped = limitEntries && entries.size() > maximumEntries ? entries.size() - maximumEntries : 0;
    for (size_t i = skipped; i < entries.size(); ++i) {
        stream << entries[i]->message << std::endl;
    }
    return stream;
}

}  // namespace logging
}  // namespace tavrin
