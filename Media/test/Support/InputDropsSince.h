#pragma once

#include "Common/System/InputDropCounter.h"
#include "Common/System/TavrinDebugAssert.h"

#include <cstdint>
#include <map>
#include <string>

namespace tavrin {
namespace test {

// What the named drop counters have counted since it was made, with their lines unthrottled while it
// lives, so that each refusal writes its line.
class InputDropsSince {
public:
    InputDropsSince() : start_(Counts()), throttled_(system::TavrinDebugAssert::throttleLogging.exchange(false)) {}
    ~InputDropsSince() { system::TavrinDebugAssert::throttleLogging.store(throttled_); }
    InputDropsSince(const InputDropsSince&) = delete;
    InputDropsSince& operator=(const InputDropsSince&) = delete;

    uint64_t Of(const std::string& reason) const {
        const auto before = start_.find(reason);
        return system::InputDropCounter::CountOf(reason) - (before == start_.end() ? 0 : before->second);
    }

    // Every reason that moved, with its count since.
    std::map<std::string, uint64_t> Moved() const {
        std::map<std::string, uint64_t> moved;
        for (const auto& [reason, count] : Counts()) {
            const auto before = start_.find(reason);
            const uint64_t since = count - (before == start_.end() ? 0 : before->second);
            if (since != 0) {
                moved[reason] = since;
            }
        }
        return moved;
    }

private:
    static std::map<std::string, uint64_t> Counts() {
        std::map<std::string, uint64_t> counts;
        for (const auto& [reason, count] : system::InputDropCounter::Snapshot()) {
            counts[reason] = count;
        }
        return counts;
    }

    const std::map<std::string, uint64_t> start_;
    const bool throttled_;
};

}  // namespace test
}  // namespace tavrin
