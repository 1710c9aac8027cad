#include "Logging/Logger.h"

#include "Logging/KeyBasedThrottle.h"

#include <limits>

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/attributes/constant.hpp>
#include <boost/log/keywords/channel.hpp>
#include <boost/log/keywords/severity.hpp>

namespace tavrin {
namespace logging {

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

bool Logger::PassesKeyReduction() const {
    return !key_ || ignoresKeyReduction_ || (*key_ & KeyBasedThrottle::logReductionMask_) == 0;
}

boost::log::record Logger::OpenRecord(LogLevel level) {
    if (!PassesKeyReduction()) {
        return {};
    }
    boost::log::record record = open_record(boost::log::keywords::severity = level);
    if (record && key_) {
        record.attribute_values().insert(
            "Key", boost::log::attributes::make_attribute_value(*key_));
    }
    return record;
}

bool Logger::TryPassThrottle(std::chrono::nanoseconds interval, uint64_t* dropped) {
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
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
