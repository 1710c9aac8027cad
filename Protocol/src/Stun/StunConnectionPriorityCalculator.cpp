#include "Protocol/Stun/StunConnectionPriorityCalculator.h"

#include <cmath>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr double kBaseCost = 1000000.0;
constexpr double kSelectedBonus = 50000.0;
constexpr double kNewBonus = 30000.0;
constexpr double kOverdueWeight = 0.2;
constexpr double kOverdueWeightWhileNew = 0.4;
constexpr double kUnreliabilityWeight = 100.0;
constexpr double kUnreliabilityWeightWhileNew = 200.0;

}  // namespace

uint64_t StunConnectionPriorityCalculator::CalculatePriority(const IStunConnection& connection, bool anyConnectionIsNew,
                                                             const StunMessageTime& now) const {
    StunMessageDuration rtt;
    if (!connection.TryGetWeightedRtt(&rtt)) {
        return kUnranked;
    }
    double cost = static_cast<double>(rtt.count()) + kBaseCost;
    const bool selected = connection.IsSelected(nullptr);
    if (selected) {
        cost -= kSelectedBonus;
    }
    if (!selected && connection.IsNew(now)) {
        cost -= kNewBonus;
    }
    const StunMessageDuration overdue = connection.GetOverdueStunPacketDuration(now);
    if (overdue.count() >= 1) {
        cost += static_cast<double>(overdue.count()) * (anyConnectionIsNew ? kOverdueWeightWhileNew : kOverdueWeight);
    }
    cost += (anyConnectionIsNew ? kUnreliabilityWeightWhileNew : kUnreliabilityWeight) *
            (1.0 - connection.GetReliability()) * 1000.0;
    if (!(cost > 0.0)) {
        return 0;
    }
    // 2^64 is exact as a double; anything at or past it cannot be ranked.
    if (cost >= std::ldexp(1.0, 64)) {
        return kUnranked;
    }
    return static_cast<uint64_t>(cost);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
