#include "Common/System/InputDropCounter.h"

#include "Common/System/TavrinDebugAssert.h"

#include <chrono>
#include <limits>
#include <mutex>

namespace tavrin {
namespace system {
namespace {

// Built on first use and the head constant-initialized, so counters constructed during static
// initialization find both ready.
std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

InputDropCounter* registryHead = nullptr;

constexpr int64_t kNever = std::numeric_limits<int64_t>::min();
constexpr int64_t kWindowMicroseconds = int64_t{InputDropCounter::kThrottleWindowSeconds} * 1000000;

int64_t NowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

InputDropCounter::InputDropCounter(const char* reason) : reason_(reason), lastLineMicroseconds_(kNever) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    next_ = registryHead;
    registryHead = this;
}

InputDropCounter::~InputDropCounter() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (InputDropCounter** link = &registryHead; *link != nullptr; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

logging::ThrottleDecision InputDropCounter::CountDrop() {
    count_.fetch_add(1, std::memory_order_relaxed);
    if (!TavrinDebugAssert::throttleLogging.load(std::memory_order_relaxed)) {
        return logging::ThrottleDecision{};
    }
    logging::ThrottleDecision decision;
    decision.interval = std::chrono::seconds(kThrottleWindowSeconds);
    const int64_t now = NowMicroseconds();
    const int64_t last = lastLineMicroseconds_.load(std::memory_order_relaxed);
    if (last != kNever && now - last < kWindowMicroseconds) {
        droppedSinceLine_.fetch_add(1, std::memory_order_relaxed);
        decision.pass = false;
        return decision;
    }
    lastLineMicroseconds_.store(now, std::memory_order_relaxed);
    decision.dropped = droppedSinceLine_.exchange(0, std::memory_order_relaxed);
    return decision;
}

logging::ThrottleDecision InputDropCounter::Decide(logging::SiteThrottle& throttle) {
    if (!TavrinDebugAssert::throttleLogging.load(std::memory_order_relaxed)) {
        return logging::ThrottleDecision{};
    }
    return throttle.Pass();
}

uint64_t InputDropCounter::CountOf(const std::string& reason) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    uint64_t sum = 0;
    for (const InputDropCounter* counter = registryHead; counter != nullptr; counter = counter->next_) {
        if (reason == counter->reason_) {
            sum += counter->GetCount();
        }
    }
    return sum;
}

uint64_t InputDropCounter::CountAll() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    uint64_t sum = 0;
    for (const InputDropCounter* counter = registryHead; counter != nullptr; counter = counter->next_) {
        sum += counter->GetCount();
    }
    return sum;
}

std::vector<std::pair<std::string, uint64_t>> InputDropCounter::Snapshot() {
    std::vector<std::pair<std::string, uint64_t>> entries;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // The list runs newest first; entries keep the order of first registration.
    for (const InputDropCounter* counter = registryHead; counter != nullptr; counter = counter->next_) {
        bool merged = false;
        for (auto& entry : entries) {
            if (entry.first == counter->reason_) {
                entry.second += counter->GetCount();
                merged = true;
                break;
            }
        }
        if (!merged) {
            entries.emplace(entries.begin(), counter->reason_, counter->GetCount());
        }
    }
    return entries;
}

}  // namespace system
}  // namespace tavrin
