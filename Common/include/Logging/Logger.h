#pragma once

#include "Common/Logging/ChannelLevelFilter.h"
#include "Common/Logging/KeyBasedThrottle.h"
#include "Common/Logging/LogLevel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace environment {
class ITimeProvider;
}

namespace logging {

class LoggerChannel;

// A named logger writing through the process-wide Boost.Log core. Keyed loggers carry their key
// on every record and take part in key-based reduction. Use it through the TAVRIN_LOG macros.
// Boost.Log stays behind the channel, so users of this header do not compile it.
class Logger {
public:
    // The steady clock of throttled statements (both forms). Never null; tests replace it.
    static std::atomic<const environment::ITimeProvider*> timeProvider_;

    Logger(const std::string& name, const boost::optional<uint32_t>& key, bool ignoresKeyReduction);

    // A logger for an object with an identity: same name and reduction flag, the given key.
    Logger(const Logger& channelLogger, uint64_t key);

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    ~Logger();

    // A new logger with this one's name, key and reduction flag, and a throttle of its own.
    std::shared_ptr<Logger> Clone() const { return std::make_shared<Logger>(name_, key_, ignoresKeyReduction_); }

    // Flushes every sink of the core; returns when the flush is done.
    static void Flush();

    const std::string& GetName() const { return name_; }
    const boost::optional<uint32_t>& GetKey() const { return key_; }
    bool IgnoresKeyReduction() const { return ignoresKeyReduction_; }

    // False when key-based reduction silences this logger's statements.
    bool PassesKeyReduction() const {
        return !key_ || ignoresKeyReduction_ || (*key_ & KeyBasedThrottle::logReductionMask_) == 0;
    }

    // The statement's first decision, taken without a lock: key reduction, then the channel's
    // threshold in the installed level table. A statement that fails it composes nothing.
    bool PassesPrefilter(LogLevel level) const { return PassesKeyReduction() && PassesLevelTable(level); }

    // The channel's threshold in the installed level table (every level passes without a table).
    bool PassesLevelTable(LogLevel level) const {
        const uint64_t cached = filterCache_.load(std::memory_order_acquire);
        if (static_cast<uint32_t>(cached >> 32) != ChannelLevelFilter::Generation()) {
            return RefreshFilterCacheAndPass(level);
        }
        return static_cast<uint16_t>(level) >= static_cast<uint16_t>(cached & 0xffffu);
    }

    // The Boost.Log source behind this logger; used by the log statements.
    LoggerChannel& Channel() const { return *channel_; }

    // Logger-wide time throttle: true when a statement may pass now; *dropped receives the number
    // of statements dropped since the last one that passed.
    bool TryPassThrottle(std::chrono::nanoseconds interval, uint64_t* dropped);

private:
    bool RefreshFilterCacheAndPass(LogLevel level) const;

    std::string name_;
    boost::optional<uint32_t> key_;
    bool ignoresKeyReduction_;
    std::unique_ptr<LoggerChannel> channel_;
    std::atomic<uint64_t> droppedMessageCount_{0};
    std::atomic<int64_t> lastEmittedTime_;
    // The level table's generation (high 32 bits) and this channel's threshold (low 16 bits).
    mutable std::atomic<uint64_t> filterCache_{0};
};

}  // namespace logging
}  // namespace tavrin
