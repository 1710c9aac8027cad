#pragma once

#include "Common/Logging/LogLevel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace logging {

// The process-wide channel and level table that decides, before Boost.Log is asked for a record,
// whether a statement can pass. Loggers cache their channel's threshold together with the table's
// generation, so a statement costs two atomic loads and a compare; the cache is refreshed only when
// the table is replaced (a logging core is created or released).
//
// Without an installed table every statement passes on to Boost.Log, which then decides alone.
class ChannelLevelFilter {
public:
    using Table = std::unordered_map<std::string, LogLevel>;

    // Installs the table of a logging core; channels it does not list use defaultLevel.
    static void Install(const Table& table, LogLevel defaultLevel);
    static void Uninstall();

    // The threshold of a channel, with the generation it belongs to (both read under one lock).
    static void Lookup(const std::string& channel, uint32_t* generation, LogLevel* threshold);

    static uint32_t Generation() { return generation_.load(std::memory_order_acquire); }

private:
    static std::atomic<uint32_t> generation_;
};

}  // namespace logging
}  // namespace tavrin
