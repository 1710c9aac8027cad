#include "Common/Logging/LogStatement.h"

#include "Common/Logging/LoggingVerbosityHelper.h"

#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace logging {
namespace {

int64_t NowMicroseconds() {
    return Logger::timeProvider_.load(std::memory_order_acquire)->GetSteadyClockTimePoint().time_since_epoch().count();
}

// Streams are costly to construct (a locale and a buffer each), so every thread keeps the ones it
// has used and lends them out again. A printer that logs while a text is being composed gets the
// next stream of the pool, so nested statements never share one.
class StreamPool {
public:
    boost::log::record_ostream* Acquire(boost::log::record& record) {
        if (depth_ == streams_.size()) {
            streams_.push_back(std::make_unique<boost::log::record_ostream>());
        }
        boost::log::record_ostream* stream = streams_[depth_++].get();
        stream->attach_record(record);
        stream->stream().iword(LoggingVerbosityHelper::kVerbosityOptionIndex) = 0;
        return stream;
    }

    void Release(boost::log::record_ostream* stream) {
        stream->detach_from_record();
        --depth_;
    }

private:
    std::vector<std::unique_ptr<boost::log::record_ostream>> streams_;
    size_t depth_ = 0;
};

StreamPool& ThreadStreamPool() {
    thread_local StreamPool pool;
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
    if (now - intervalMicroseconds < lastEmittedMicroseconds_.load(std::memory_order_relaxed)) {
        droppedCount_.fetch_add(1, std::memory_order_relaxed);
        decision.pass = false;
        return decision;
    }
    lastEmittedMicroseconds_.store(now, std::memory_order_relaxed);
    decision.dropped = droppedCount_.exchange(0, std::memory_order_relaxed);
    return decision;
}

void LogStatement::Open(LogLevel level) {
    record_ = logger_.OpenRecord(level);
    if (record_) {
        stream_ = ThreadStreamPool().Acquire(record_);
    }
}

void LogStatement::Push() {
    if (decision_.dropped != 0) {
        WriteDroppedNote(stream_->stream(), decision_.dropped, decision_.interval);
    }
    stream_->flush();
    ThreadStreamPool().Release(stream_);
    stream_ = nullptr;
    logger_.push_record(std::move(record_));
}

void LogStatement::Abandon() {
    // The text's composition threw: the record is dropped, the stream goes back to the pool.
    ThreadStreamPool().Release(stream_);
    stream_ = nullptr;
    record_.reset();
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
