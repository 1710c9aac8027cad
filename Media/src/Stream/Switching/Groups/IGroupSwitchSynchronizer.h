#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Observable/IObservable.h"
#include "Pipeline/Payload.h"

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

struct GroupContextInternal;

// Carries a groups strategy's switches out on its payloads: the group left plays until it is cleared
// and has nothing more to put out, then the group switched to is announced as current.
class IGroupSwitchSynchronizer {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    virtual ~IGroupSwitchSynchronizer() = default;

    virtual bool IsSwitchInProgress() const = 0;
    // Emits the group switched to, from inside the ProcessPayload that completes the switch. (The
    // subject copies values pushed from a delivery, so it carries the group by address.)
    virtual std::shared_ptr<observable::IObservable<const GroupContextInternal*, std::exception>>
    GetSwitchCompletedObservable() const = 0;
    // The payloads to put out for this one, valid until the next call; calls are serialised.
    virtual const std::vector<std::shared_ptr<pipeline::Payload>>& ProcessPayload(
        const TimePoint& now, const GroupContextInternal& group, const std::shared_ptr<pipeline::Payload>& payload) = 0;
    // Starts a switch away from the current group.
    virtual void PreparePendingSwitch(const GroupContextInternal& from, const GroupContextInternal& to) = 0;
    // The clearance to leave the group; from any thread, before or after the switch is prepared.
    virtual void ClearForSwitch(const GroupContextInternal& group, const std::chrono::microseconds& switchDelay) = 0;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
