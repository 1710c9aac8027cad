#include "Common/Logging/Logger.h"

#include "Common/Environment/TimeProvider.h"

#include <limits>

#include <boost/log/attributes/constant.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/keywords/channel.hpp>
#include <boost/log/keywords/severity.hpp>

namespace tavrin {
namespace logging {
namespace {

const environment::ITimeProvider* SystemTimeProvider() {
    // Never destroyed: statements may run while static objects are torn down.
    static const environment::TimeProvider* const provider = new environment::TimeProvider();
    return provider;
}

int64_t SteadyNowNanoseconds() {
    const auto now = Logger::timeProvider_.load(std::memory_order_acquire)->GetSteadyClockTimePoint();
    return now.time_since_epoch().count() * 1000;
}

}  // namespace

std::atomic<const environment::ITimeProvider*> Logger::timeProvider_{SystemTimeProvider()};

Logger::Logger(const std::string& name, const boost::optional<uint32_t>& key, bool ignoresKeyReduction)
    : Base(boost::log::keywords::channel = name, boost::log::keywords::severity = LogLevel::All),
      name_(name),
      key_(key),
      ignoresKeyReduction_(ignoresKeyReduction),
      core_(boost::log::core::get()),
      lastEmittedTime_(std::numeric_limits<int64_t>::min()) {}

Logger::Logger(const Logger& channelLogger, uint64_t key)
    : Logger(channelLogger.name_, static_cast<uint32_t>(key), channelLogger.ignoresKeyReduction_) {}

void Logger::Flush() {
    boost::log::core::get()->flush();
}

bool Logger::RefreshFilterCacheAndPass(LogLevel level) const {
    uint32_t generation = 0;
    LogLevel threshold = LogLevel::All;
    ChannelLevelFilter::Lookup(name_, &generation, &threshold);
    filterCache_.store((uint64_t{generation} << 32) | static_cast<uint16_t>(threshold), std::memory_order_release);
    return static_cast<uint16_t>(level) >= static_cast<uint16_t>(threshold);
}

boost::log::record Logger::OpenRecord(LogLevel level) {
    boost::log::record record = open_record(boost::log::keywords::severity = level);
    if (record && key_) {
        record.attribute_values().insert("Key", boost::log::attributes::make_attribute_value(*key_));
    }
    return record;
}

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
