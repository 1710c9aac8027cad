#pragma once

#include "Logging/LogLevel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/log/core/core.hpp>
#include <boost/log/core/record.hpp>
#include <boost/log/sources/severity_channel_logger.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// A named logger writing through the process-wide Boost.Log core. Keyed loggers carry their key
// on every record and take part in key-based reduction. Use it through the TAVRIN_LOG macros.
class Logger : public boost::log::sources::severity_channel_logger_mt<LogLevel, std::string> {
public:
    Logger(const std::string& name, const boost::optional<uint32_t>& key, bool ignoresKeyReduction);

    // A logger for an object with an identity: same name and reduction flag, the given key.
    Logger(const Logger& channelLogger, uint64_t key);

    // Flushes every sink of the core; returns when the flush is done.
    static void Flush();

    const std::string& GetName() const { return name_; }
    const boost::optional<uint32_t>& GetKey() const { return key_; }
    bool IgnoresKeyReduction() const { return ignoresKeyReduction_; }

    // False when key-based reduction silences this logger's statements.
    bool PassesKeyReduction() const;

    // Opens a record at the level with "Key" attached; an empty record when the core refuses it.
    boost::log::record OpenRecord(LogLevel level);

    // Logger-wide time throttle: true when a statement may pass now; *dropped receives the number
    // of statements dropped since the last one that passed.
    bool TryPassThrottle(std::chrono::nanoseconds interval, uint64_t* dropped);

private:
    using Base = boost::log::sources::severity_channel_logger_mt<LogLevel, std::string>;

    std::string name_;
    boost::optional<uint32_t> key_;
    bool ignoresKeyReduction_;
    boost::shared_ptr<boost::log::core> core_;
    std::atomic<uint64_t> droppedMessageCount_{0};
    std::atomic<int64_t> lastEmittedTime_;
};

}  // namespace logging
}  // namespace tavrin
