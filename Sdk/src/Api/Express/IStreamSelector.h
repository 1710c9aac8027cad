#pragma once

#include "Api/Express/StreamSelectorUtilities.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Puts a room's members into a strategy's order and picks a presenter stream in that order.
class IStreamSelector {
public:
    using RoomMembers = StreamSelectorUtilities::RoomMembers;
    using StreamFilter = StreamSelectorUtilities::StreamFilter;
    using MemberStreamPointer = StreamSelectorUtilities::MemberStreamPointer;

    virtual ~IStreamSelector() = default;

    virtual std::shared_ptr<StreamSelectorUtilities::MemberStreamObservable> Select(const RoomMembers& members,
                                                                                    const StreamFilter& filter) = 0;
    // A presenter stream that can be taken at once, if there is one.
    virtual boost::optional<MemberStreamPointer> TrySelectFromCurrentlyRunning(const RoomMembers& members,
                                                                               const StreamFilter& filter) = 0;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
