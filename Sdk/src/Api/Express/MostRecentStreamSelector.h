#pragma once

#include "Api/Express/IStreamSelector.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Members updated most recently first; blacklisted members are left out.
class MostRecentStreamSelector : public IStreamSelector {
public:
    explicit MostRecentStreamSelector(const std::shared_ptr<const StreamSelectorUtilities>& utilities)
        : utilities_(utilities) {}

    // Every stream the presenter query yields.
    std::shared_ptr<StreamSelectorUtilities::MemberStreamObservable> Select(const RoomMembers& members,
                                                                            const StreamFilter& filter) override;
    boost::optional<MemberStreamPointer> TrySelectFromCurrentlyRunning(const RoomMembers& members,
                                                                       const StreamFilter& filter) override;

private:
    static RoomMembers Sort(const RoomMembers& members);

    const std::shared_ptr<const StreamSelectorUtilities> utilities_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
