#include "Api/Express/HighAvailabilityStreamSelector.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

HighAvailabilityStreamSelector::HighAvailabilityStreamSelector(
    const std::shared_ptr<const StreamSelectorUtilities>& utilities)
    : utilities_(utilities), randomDevice_("/dev/urandom"), engine_(randomDevice_()) {}

std::shared_ptr<StreamSelectorUtilities::MemberStreamObservable> HighAvailabilityStreamSelector::Select(
    const RoomMembers& members, const StreamFilter& filter) {
    return utilities_->GetActivePresenterKovraStream(Sort(members), filter)->Take(1);
}

boost::optional<IStreamSelector::MemberStreamPointer> HighAvailabilityStreamSelector::TrySelectFromCurrentlyRunning(
    const RoomMembers& members, const StreamFilter& filter) {
    return utilities_->GetFirstActiveAndCurrentlyRunningPresenterKovraStream(Sort(members), filter);
}

IStreamSelector::RoomMembers HighAvailabilityStreamSelector::Sort(const RoomMembers& members) {
    RoomMembers candidates;
    candidates.reserve(members.size());
    std::copy_if(members.begin(), members.end(), std::back_inserter(candidates),
                 [](const std::shared_ptr<IRoomMember>& member) { return !member->IsBlacklisted(); });
    {
        std::lock_guard<std::mutex> lock(engineMutex_);
        std::shuffle(candidates.begin(), candidates.end(), engine_);
    }
    // Models change on other threads: each priority is read once, before sorting.
    std::vector<std::pair<int, std::shared_ptr<IRoomMember>>> keyed;
    keyed.reserve(candidates.size());
    for (auto& member : candidates) {
        const int priority = member->GetPriority();
        keyed.emplace_back(priority, std::move(member));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    RoomMembers sorted;
    sorted.reserve(keyed.size());
    for (auto& entry : keyed) {
        sorted.push_back(std::move(entry.second));
    }
    return sorted;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
