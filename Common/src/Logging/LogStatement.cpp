#include "Common/Logging/LogStatement.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Logging/LoggerChannel.h"
#include "Logging/ThrottleClock.h"

#include <memory>
#include <utility>
#include <vector>

#include <boost/log/core/record.hpp>
#include <boost/log/sources/record_ostream.hpp>

namespace tavrin {
namespace logging {

// An open record and the stream its text is composed in.
class LogStatementSlot {
public:
    boost::log::record record;
    boost::log::record_ostream stream;
};

namespace {

int64_t NowMicroseconds() {
    return ThrottleClock::NowMicroseconds();
}

// Streams are costly to construct (a locale and a buffer each), so every thread keeps the ones it
// has used and lends them out again. A printer that logs while a text is being composed gets the
// next slot of the pool, so nested statements never share one.
class SlotPool {
public:
    LogStatementSlot* Acquire(boost::log::record&& record) {
        if (depth_ == slots_.size()) {
            slots_.push_back(std::make_unique<LogStatementSlot>());
        }
        LogStatementSlot* slot = slots_[depth_++].get();
        slot->record = std::move(record);
        slot->stream.attach_record(slot->record);
        slot->stream.stream().iword(LoggingVerbosityHelper::kVerbosityOptionIndex) = 0;
        return slot;
    }

    // Detaches the stream and hands back the record, which the slot no longer holds.
    boost::log::record Release(LogStatementSlot* slot) {
        slot->stream.detach_from_record();
        --depth_;
        return std::move(slot->record);
    }

private:
    std::vector<std::unique_ptr<LogStatementSlot>> slots_;
    size_t depth_ = 0;
};

SlotPool& ThreadSlotPool() {
    thread_local SlotPool pool;
    return pool;
}

}  // namespace

SiteThrottle::SiteThrottle(std::chrono::nanoseconds interval)
    : interval_(interval),
      // Back-dated by the interval and one second, so the first execution passes.
      lastEmittedMicroseconds_(NowMicroseconds() -
                               std::chrono::duration_cast<std::chrono::microseconds>(interval).count() - 1000000) {}

ThrottleDecision SiteThrottle::Pass() {
    ThrottleDecision decision;
    decision.interval = interval_;
    const int64_t now = NowMicroseconds();
    const int64_t intervalMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(interval_).count();
    // Claimed by exchange: of statements racing at one site, one passes per interval.
    int64_t last = lastEmittedMicroseconds_.load(std::memory_order_relaxed);
    do {
        if (now - intervalMicroseconds < last) {
            droppedCount_.fetch_add(1, std::memory_order_relaxed);
            decision.pass = false;
            return decision;
        }
    } while (!lastEmittedMicroseconds_.compare_exchange_weak(last, now, std::memory_order_relaxed));
    decision.dropped = droppedCount_.exchange(0, std::memory_order_relaxed);
    return decision;
}

ThrottleDecision ConfinedThrottle::Pass() {
    ThrottleDecision decision;
    decision.interval = interval_;
    // The logger-wide throttle's test, on the same clock in the same unit.
    const int64_t now = ThrottleClock::NowMicroseconds() * 1000;
    if (now - interval_.count() < lastEmittedNanoseconds_.load(std::memory_order_relaxed)) {
        droppedCount_.store(droppedCount_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        decision.pass = false;
        return decision;
    }
    lastEmittedNanoseconds_.store(now, std::memory_order_relaxed);
    decision.dropped = droppedCount_.load(std::memory_order_relaxed);
    droppedCount_.store(0, std::memory_order_relaxed);
    return decision;
}

void LogStatement::Open(LogLevel level) {
    boost::log::record record = logger_.Channel().OpenRecord(level);
    if (record) {
        slot_ = ThreadSlotPool().Acquire(std::move(record));
        stream_ = &slot_->stream.stream();
    }
}

void LogStatement::Push() {
    if (decision_.dropped != 0) {
        WriteDroppedNote(*stream_, decision_.dropped, decision_.interval);
    }
    slot_->stream.flush();
    boost::log::record record = ThreadSlotPool().Release(slot_);
    slot_ = nullptr;
    stream_ = nullptr;
    logger_.Channel().push_record(std::move(record));
}

void LogStatement::Abandon() {
    // The text's composition threw: the record is dropped, the slot goes back to the pool.
    ThreadSlotPool().Release(slot_);
    slot_ = nullptr;
    stream_ = nullptr;
}

void LogStatement::WriteDroppedNote(std::ostream& stream, uint64_t dropped, std::chrono::nanoseconds interval) {
    stream << " -- dropped [" << dropped << "] such message(s) in the past [";
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(interval);
    if (milliseconds.count() % 1000 == 0) {
        stream << milliseconds.count() / 1000 << "s";
    } else {
        stream << milliseconds.count() << "ms";
    }
    stream << "]";
}

}  // namespace logging
}  // namespace tavrin
