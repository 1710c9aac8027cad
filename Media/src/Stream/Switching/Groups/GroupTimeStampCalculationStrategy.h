#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Media/Stream/Switching/Groups/GroupType.h"
#include "Media/Stream/Switching/Groups/Identifier.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Payload.h"
#include "Stream/Switching/Groups/GroupContext.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// Maps the time stamps of the payloads of several groups onto one output timeline that keeps running
// across every switch: overlap groups onto the timeline the first overlap payload started, each
// insertion group directly behind the last payload put out, one payload duration later. Not
// thread-safe: its groups strategy calls it under its own lock.
class GroupTimeStampCalculationStrategy {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    struct GroupClockRates {
        std::unordered_map<Identifier, std::unordered_map<pipeline::MediaProtocol, uint32_t>> clockRatesByProtocol;
        std::unordered_map<Identifier, uint32_t> defaultClockRates;
    };

    // The clock rates of every group's description.
    GroupTimeStampCalculationStrategy(const std::vector<std::unique_ptr<const GroupContext>>& groupContexts,
                                      const std::shared_ptr<logging::Logger>& logger);
    GroupTimeStampCalculationStrategy(const GroupClockRates& clockRates,
                                      const std::shared_ptr<logging::Logger>& logger);

    // A strategy over the same groups in the initial state.
    std::shared_ptr<GroupTimeStampCalculationStrategy> Clone() const;

    // The payload's media and RTP time stamps on the output timeline, from its group's own bases.
    std::pair<TimePoint, uint64_t> CalculateTimeStamps(const Identifier& groupId, const GroupType& type,
                                                       const TimePoint& timestampBase, const uint64_t& rtpTimestampBase,
                                                       const std::shared_ptr<const pipeline::Payload>& payload);

private:
    void OnGroupSwitched(const Identifier& groupId, const pipeline::Payload& payload);

    const std::shared_ptr<logging::Logger> logger_;
    const GroupClockRates clockRates_;
    boost::optional<Identifier> currentGroup_;
    std::pair<TimePoint, uint64_t> overlapBase_{TimePoint::min(), 0};
    std::pair<TimePoint, uint64_t> lastOutput_{TimePoint::min(), 0};
    std::chrono::microseconds lastDuration_{0};
    uint32_t clockRate_ = 0;
    std::pair<TimePoint, uint64_t> insertionBase_{TimePoint::min(), 0};
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
