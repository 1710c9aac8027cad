#pragma once

#include "Common/Logging/LogLevel.h"

#include <cstdint>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// One retained line of the memory sink; immutable once stored.
struct LogEntry {
    // Microseconds since 1970-01-01T00:00:00 UTC; special time stamps keep their special values
    // (not-a-date-time 2^63-2, +infinity 2^63-1, -infinity -2^63).
    int64_t timeStamp = 0;
    LogLevel level = LogLevel::All;
    boost::optional<uint32_t> key;
    std::string channel;
    // The formatted line.
    std::string message;
    // Order of arrival, which orders entries stamped within the same microsecond.
    uint64_t sequence = 0;
};

}  // namespace logging
}  // namespace tavrin
