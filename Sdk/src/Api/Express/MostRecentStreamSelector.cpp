/*
 * Ranks room members by their last update, newest first, and hands the ranked list to the shared
 * utilities, which pick the presenter stream. Both entry points build the list anew through Sort
 * on each call, so they rank by the same rule and keep nothing in between. The filter is passed on
 * as it came.
 */
#include "Api/Express/MostRecentStreamSelector.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

std::shared_ptr<StreamSelectorUtilities::MemberStreamObservable> MostRecentStreamSelector::Select(
    const RoomMembers& members, const StreamFilter& filter) {
    return utilities_->GetActivePresenterKovraStream(Sort(members), filter);
}

boost::optional<IStreamSelector::MemberStreamPointer> MostRecentStreamSelector::TrySelectFromCurrentlyRunning(
    const RoomMembers& members, const StreamFilter& filter) {
    return utilities_->GetFirstActiveAndCurrentlyRunningPresenterKovraStream(Sort(members), filter);
}

IStreamSelector::RoomMembers MostRecentStreamSelector::Sort(const RoomMembers& members) {
    // Models change on other threads: each last update is read once, before sorting.
    std::vector<std::pair<tavrin::room::Member::TimePoint, std::shared_ptr<IRoomMember>>> keyed;
    keyed.reserve(members.size());
    for (const auto& member : members) {
        if (!member->IsBlacklisted()) {
            keyed.emplace_back(member->GetModel().GetObservableLastUpdate()->GetValue(), member);
        }
    }
    // Works on the copied times because a value changing mid-sort would break the strict ordering
    // std::sort needs. Updates at 10, 30 and 20 come out as 30, 20, 10; members with equal times
    // have no fixed order.
    std::sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) { return left.first > right.first; });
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
