#pragma once

#include "Common/Logging/LogLevel.h"

#include <cstdint>
#include <string>

#include <boost/log/core/core.hpp>
#include <boost/log/core/record.hpp>
#include <boost/log/sources/severity_channel_logger.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// The Boost.Log source of one Logger: records on its channel, with "Key" attached when it has one.
class LoggerChannel : public boost::log::sources::severity_channel_logger_mt<LogLevel, std::string> {
public:
    LoggerChannel(const std::string& name, const boost::optional<uint32_t>& key);

    // Opens a record at the level with "Key" attached; an empty record when the core refuses it.
    // Key reduction and the level table are checked by the caller (Logger::PassesPrefilter).
    boost::log::record OpenRecord(LogLevel level);

private:
    using Base = boost::log::sources::severity_channel_logger_mt<LogLevel, std::string>;

    boost::optional<uint32_t> key_;
    // Keeps the core alive as long as a logger may write to it.
    boost::shared_ptr<boost::log::core> core_;
};

}  // namespace logging
}  // namespace tavrin
