/*
 * Implements the parts of a logger that sit behind its channel: construction, the cached level
 * threshold and the logger-wide throttle. The threshold comes from ChannelLevelFilter and is
 * cached with the generation it was read at. The throttle keeps the time of the last emitted
 * message and a count of those dropped since, which the next passing call collects.
 */
#include "Common/Logging/Logger.h"

#include "Logging/CoarseMonotonicTimeProvider.h"
#include "Logging/LoggerChannel.h"
#include "Logging/ThrottleClock.h"

#include <limits>

#include <boost/log/core/core.hpp>

namespace tavrin {
namespace logging {
namespace {

const environment::ITimeProvider* SystemTimeProvider() {
    // The monotonic clock as of the last kernel tick. Never destroyed: statements may run while
    // static objects are torn down.
    static const CoarseMonotonicTimeProvider* const provider = new CoarseMonotonicTimeProvider();
    return provider;
}

int64_t SteadyNowNanoseconds() {
    return ThrottleClock::NowMicroseconds() * 1000;
}

}  // namespace

// Must stay above timeProvider_: statics of one file are initialised top to bottom, and in the
// other order timeProvider_ would start out null.
const environment::ITimeProvider* const ThrottleClock::kDefault = SystemTimeProvider();

std::atomic<const environment::ITimeProvider*> Logger::timeProvider_{ThrottleClock::kDefault};

Logger::Logger(const std::string& name, const boost::optional<uint32_t>& key, bool ignoresKeyReduction)
    : name_(name),
      key_(key),
      ignoresKeyReduction_(ignoresKeyReduction),
      channel_(std::make_unique<LoggerChannel>(name, key)),
      lastEmittedTime_(std::numeric_limits<int64_t>::min()) {}

// Keeps the low 32 bits of the key: 4294967301 becomes 5.
Logger::Logger(const Logger& channelLogger, uint64_t key)
    : Logger(channelLogger.name_, static_cast<uint32_t>(key), channelLogger.ignoresKeyReduction_) {}

Logger::~Logger() = default;

void Logger::Flush() {
    boost::log::core::get()->flush();
}

bool Logger::RefreshFilterCacheAndPass(LogLevel level) const {
    uint32_t generation = 0;
    LogLevel threshold = LogLevel::All;
    ChannelLevelFilter::Lookup(name_, &generation, &threshold);
    // Generation and threshold share one word, so a reader never sees a mixed pair: generation 2
    // with threshold value 3 is stored as 0x200000003.
    filterCache_.store((uint64_t{generation} << 32) | static_cast<uint16_t>(threshold), std::memory_order_release);
    return static_cast<uint16_t>(level) >= static_cast<uint16_t>(threshold);
}

// With an interval of 5 s and the last message at 10 s, a call at 14 s is dropped (9 < 10) and one
// at 15 s passes. *dropped is written only on a pass.
bool Logger::TryPassThrottle(std::chrono::nanoseconds interval, uint64_t* dropped) {
    const int64_t now = SteadyNowNanoseconds();
    // Compared as now - interval < last, which cannot overflow for the initial smallest value.
    if (now - interval.count() < lastEmittedTime_.load(std::memory_order_relaxed)) {
        droppedMessageCount_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    lastEmittedTime_.store(now, std::memory_order_relaxed);
    *dropped = droppedMessageCount_.exchange(0, std::memory_order_relaxed);
    return true;
}

}  // namespace logging
}  // namespace tavrin
