#pragma once

#include "Api/Express/IStreamSelector.h"

#include <memory>
#include <mutex>
#include <random>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Primary members first, then alternates, then the others; a fresh random order within each class on
// every call. Blacklisted members are left out. Safe to call from several threads.
class HighAvailabilityStreamSelector : public IStreamSelector {
public:
    explicit HighAvailabilityStreamSelector(const std::shared_ptr<const StreamSelectorUtilities>& utilities);

    // At most one stream, then completion.
    std::shared_ptr<StreamSelectorUtilities::MemberStreamObservable> Select(const RoomMembers& members,
                                                                            const StreamFilter& filter) override;
    boost::optional<MemberStreamPointer> TrySelectFromCurrentlyRunning(const RoomMembers& members,
                                                                       const StreamFilter& filter) override;

private:
    RoomMembers Sort(const RoomMembers& members);

    const std::shared_ptr<const StreamSelectorUtilities> utilities_;
    std::random_device randomDevice_;
    std::mt19937 engine_;
    std::mutex engineMutex_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
