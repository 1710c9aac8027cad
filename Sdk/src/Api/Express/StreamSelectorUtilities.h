#pragma once

#include "Api/Express/IMemberStream.h"
#include "Api/Express/IRoomMember.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"

#include "Common/Observable/IObservable.h"

#include <boost/optional.hpp>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable

namespace sdk {
namespace api {
namespace common {
class SdkToCommonObservableAdapterFactory;
}  // namespace common

namespace express {

class RoomModelExtensionsFactory;

// The stream-selection queries over Express members. Keeps nothing between calls; observables run on the
// threads on which the room and member models change. Must be owned by a shared pointer: the observables
// it makes refer back to it.
class StreamSelectorUtilities : public std::enable_shared_from_this<StreamSelectorUtilities> {
public:
    using MemberStreamPointer = std::shared_ptr<IMemberStream>;
    using MemberStreams = std::vector<MemberStreamPointer>;
    using RoomMembers = std::vector<std::shared_ptr<IRoomMember>>;
    // Without one, every stream is accepted.
    using StreamFilter = boost::optional<std::function<bool(const MemberStreamPointer&)>>;
    using MemberStreamObservable = observable::IObservable<MemberStreamPointer, tavrin::common::RequestStatus>;
    using MemberStreamsObservable = observable::IObservable<MemberStreams, tavrin::common::RequestStatus>;

    StreamSelectorUtilities(std::shared_ptr<const observable::ObservableFactory> observableFactory,
                            std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory,
                            std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory)
        : observableFactory_(std::move(observableFactory)),
          roomModelExtensionsFactory_(std::move(roomModelExtensionsFactory)),
          adapterFactory_(std::move(adapterFactory)) {}

    // The first active Kovra stream of a presenter, members in the given order, that the filter accepts.
    boost::optional<MemberStreamPointer> GetFirstActiveAndCurrentlyRunningPresenterKovraStream(
        const RoomMembers& members, const StreamFilter& filter) const;
    // That stream at once when there is one at the call; otherwise every accepted Kovra stream that comes
    // up active, of any member.
    std::shared_ptr<MemberStreamObservable> GetActivePresenterKovraStream(const RoomMembers& members,
                                                                          const StreamFilter& filter) const;
    // The Kovra streams of all members of the room, whenever that list changes.
    std::shared_ptr<MemberStreamsObservable> GetAllKovraStreams(
        const std::shared_ptr<const tavrin::room::Room>& room) const;
    // The active streams of the other presenters with the member's priority, or of the first priority in a
    // fixed fallback order that has some; whenever that list changes.
    std::shared_ptr<MemberStreamsObservable> GetSimilarHighAvailabilityStreams(
        const std::shared_ptr<const tavrin::room::Room>& room,
        const std::shared_ptr<const tavrin::room::Member>& member) const;

    const std::shared_ptr<const observable::ObservableFactory>& GetObservableFactory() const {
        return observableFactory_;
    }
    const std::shared_ptr<const RoomModelExtensionsFactory>& GetRoomModelExtensionsFactory() const {
        return roomModelExtensionsFactory_;
    }
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& GetAdapterFactory() const {
        return adapterFactory_;
    }

private:
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory_;
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
