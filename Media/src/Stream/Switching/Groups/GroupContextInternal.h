#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/System/AtomicOptional.h"
#include "Common/System/BitsPerSecond.h"
#include "Media/Stream/Switching/Groups/GroupType.h"
#include "Media/Stream/Switching/Groups/Identifier.h"
#include "Stream/Switching/Groups/ISwitchingGroupInputStreamStrategy.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// The state a groups strategy keeps for one group. It never moves while the strategy lives. The
// fields that a group's own payload thread writes before the strategy's lock is taken (suspension,
// last payload time, time-stamp bases) are atomic, as the other groups' threads read them.
struct GroupContextInternal {
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    GroupContextInternal(Identifier id, GroupType type, std::shared_ptr<ISwitchingGroupInputStreamStrategy> input)
        : groupId(id), groupType(type), groupInput(std::move(input)) {}

    const Identifier groupId;
    const GroupType groupType;
    const std::shared_ptr<ISwitchingGroupInputStreamStrategy> groupInput;
    // Microseconds of the steady clock; empty until the group's first payload.
    system::AtomicOptional<int64_t> lastPayloadReceivedTime;
    std::atomic<int64_t> timestampBase{0};
    // 0: the group has no bases yet.
    std::atomic<uint64_t> rtpTimestampBase{0};
    uint64_t firstFragmentSequenceNumber = 0;
    boost::optional<uint64_t> firstFragmentOriginSequenceNumber;
    std::atomic<bool> suspended{true};
    // The media time stamp of the payload that ended the group's segment.
    system::AtomicOptional<int64_t> suspensionTimestamp;
    std::atomic<uint64_t> bitRate{0};
    std::atomic<uint64_t> firstSenderReportNtpTimestamp{0};
    std::atomic<uint32_t> firstSenderReportRtpTimestamp{0};
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
