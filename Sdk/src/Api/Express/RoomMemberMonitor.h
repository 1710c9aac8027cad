#pragma once

#include "Api/Express/IRoomMemberMonitor.h"
#include "Sdk/Room/Room.h"

#include "Common/Container/ThreadsafeLookupTable.h"

#include <memory>
#include <mutex>
#include <string>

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

// Maps a room's member lists on whichever thread the room delivers them. The mapping holds the monitor
// weakly: once it is gone, every member list maps to an empty list. Must be owned by a shared pointer.
class RoomMemberMonitor : public IRoomMemberMonitor, public std::enable_shared_from_this<RoomMemberMonitor> {
public:
    RoomMemberMonitor(std::shared_ptr<const tavrin::room::Room> room,
                      std::shared_ptr<const observable::ObservableFactory> observableFactory,
                      std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory,
                      std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory);

    std::shared_ptr<observable::IObservable<RoomMembers, tavrin::common::RequestStatus>> MembersChanged() override;
    RoomMembers GetCurrentRoomMembers() const override;

private:
    using MemberTable = container::ThreadsafeLookupTable<std::string, std::shared_ptr<IRoomMember>>;

    static constexpr uint32_t kRoomMemberMonitorBucketCount = 19;

    RoomMembers MapMembers(const tavrin::room::Room::Members& members);

    const std::shared_ptr<const tavrin::room::Room> room_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory_;
    const std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory_;

    std::shared_ptr<MemberTable> members_;
    mutable std::mutex tableMutex_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
