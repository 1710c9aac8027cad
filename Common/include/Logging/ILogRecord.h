#pragma once

#include "Common/Logging/LogLevel.h"

#include <cstdint>
#include <string>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// One record as the program's own sinks see it; valid only during the Consume call that receives it.
class ILogRecord {
public:
    virtual ~ILogRecord() = default;

    virtual boost::optional<const std::string&> GetChannel() const = 0;
    // The named scopes, outermost first, joined by "->"; empty without scopes.
    virtual const std::string& GetScope() const = 0;
    virtual boost::optional<const boost::posix_time::ptime&> GetTimeStamp() const = 0;
    virtual boost::optional<const LogLevel&> GetLogLevel() const = 0;
    virtual boost::optional<uint32_t> GetLogKey() const = 0;
    // The whole line as the sink's formatter wrote it.
    virtual const std::string& GetFormattedMessage() const = 0;
    // The statement's own text.
    virtual boost::optional<const std::string&> GetRawMessage() const = 0;
};

}  // namespace logging
}  // namespace tavrin
