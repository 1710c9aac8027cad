#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Stun/IStunConnection.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// The cost of sending over a connection, lower is better: its weighted round trip plus one second, 50 ms
// less when selected, 30 ms less when new and unselected, plus a share of its overdue time and of its
// unreliability (twice as much while any connection is new). kUnranked: no round trip measured yet, or
// a cost past 2^64.
class StunConnectionPriorityCalculator {
public:
    static constexpr uint64_t kUnranked = std::numeric_limits<uint64_t>::max();

    explicit StunConnectionPriorityCalculator(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    uint64_t CalculatePriority(const std::shared_ptr<IStunConnection>& connection, bool anyConnectionIsNew,
                               const StunMessageTime& now) const {
        return CalculatePriority(*connection, anyConnectionIsNew, now);
    }
    uint64_t CalculatePriority(const IStunConnection& connection, bool anyConnectionIsNew,
                               const StunMessageTime& now) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
