/*
 * Holds the process-wide table of log thresholds by channel, together with a generation number
 * that tells loggers when their cached threshold is out of date. Install and Uninstall change the
 * table and raise the number under the exclusive lock. Lookup reads both under the shared lock, so
 * the pair it returns belongs to the same table.
 */
#include "Common/Logging/ChannelLevelFilter.h"

#include <mutex>
#include <shared_mutex>

namespace tavrin {
namespace logging {
namespace {

struct InstalledTable {
    std::shared_mutex mutex;
    bool installed = false;
    ChannelLevelFilter::Table table;
    LogLevel defaultLevel = LogLevel::All;
};

InstalledTable& Installed() {
    // Never destroyed: loggers may still log while static objects are torn down.
    static InstalledTable* const installed = new InstalledTable();
    return *installed;
}

}  // namespace

// Loggers start with generation 0 in their cache, so their first statement looks the channel up.
std::atomic<uint32_t> ChannelLevelFilter::generation_{1};

void ChannelLevelFilter::Install(const Table& table, LogLevel defaultLevel) {
    // Copied before locking, so lookups do not wait for it. After the swap this holds the old
    // table, which is freed once the lock, declared later, has been released.
    Table copy = table;
    auto& installed = Installed();
    std::unique_lock<std::shared_mutex> lock(installed.mutex);
    installed.table.swap(copy);
    installed.defaultLevel = defaultLevel;
    installed.installed = true;
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

void ChannelLevelFilter::Uninstall() {
    Table released;
    auto& installed = Installed();
    std::unique_lock<std::shared_mutex> lock(installed.mutex);
    installed.table.swap(released);
    installed.installed = false;
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

void ChannelLevelFilter::Lookup(const std::string& channel, uint32_t* generation, LogLevel* threshold) {
    auto& installed = Installed();
    std::shared_lock<std::shared_mutex> lock(installed.mutex);
    *generation = generation_.load(std::memory_order_acquire);
    // Without a table every level passes; with one, a channel it does not list gets the default
    // level.
    if (!installed.installed) {
        *threshold = LogLevel::All;
        return;
    }
    const auto found = installed.table.find(channel);
    *threshold = found != installed.table.end() ? found->second : installed.defaultLevel;
}

}  // namespace logging
}  // namespace tavrin
