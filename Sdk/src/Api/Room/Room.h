#pragma once

#include "Api/Protocol/MemberData.h"
#include "Api/Protocol/MemberUpdateData.h"
#include "Api/Protocol/RoomData.h"
#include "Api/Room/IRoomParticipantInfoObservableFactory.h"
#include "Api/Room/Member.h"
#include "Api/Room/RoomMemberIndex.h"

#include "Sdk/Api/Common/ColdObservableProperty.h"
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Room/Room.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace sdk {
namespace api {
namespace room {

class RoomService;

// One room: a fixed id and observable properties, its member list merged by session id and last update.
// The member-list operations are not atomic: the room service calls them from its one thread only.
// Holds the room service weakly; once it is gone CommitChanges answers 401 and Reload does nothing.
class Room : public tavrin::room::Room, public std::enable_shared_from_this<Room> {
public:
    template <typename T>
    using Property = api::common::HotObservableProperty<T>;
    using SessionIdToMembers = std::unordered_map<std::string, std::shared_ptr<Member>>;

    static std::shared_ptr<Room> CreateRoom(
        const api::protocol::RoomData& data, const std::shared_ptr<Member>& self,
        const std::weak_ptr<RoomService>& roomService,
        const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
        const std::shared_ptr<const IRoomParticipantInfoObservableFactory>& participantInfoFactory,
        const std::shared_ptr<logging::Logger>& logger, const std::string& logQualifier);
    // A snapshot through the public interface; empty strings become absent optionals, except the id.
    static api::protocol::RoomData GetCurrentState(const std::shared_ptr<const tavrin::room::Room>& room);

    Room(const api::protocol::RoomData& data, const std::shared_ptr<Member>& self,
         const std::weak_ptr<RoomService>& roomService,
         const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
         const std::shared_ptr<const IRoomParticipantInfoObservableFactory>& participantInfoFactory,
         const std::shared_ptr<logging::Logger>& logger, const std::string& logQualifier);
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    const std::string& GetRoomId() const override { return roomId_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableAlias() const override { return alias_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableName() const override { return name_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableDescription() const override {
        return description_;
    }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::RoomType>> GetObservableType() const override {
        return type_;
    }
    std::shared_ptr<tavrin::common::Observable<Members>> GetObservableMembers() const override { return members_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableBridgeId() const override {
        return bridgeId_;
    }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservablePin() const override { return pin_; }
    std::shared_ptr<tavrin::common::Observable<unsigned long>> GetObservableEstimatedSize() const override {
        return estimatedSize_;
    }
    void CommitChanges(const CommitCallback& callback) override;
    void Reload() override;

    // Appends the members not yet listed; with takeSelfData false the self member keeps its own values.
    void AddMembers(const std::vector<api::protocol::MemberData>& members, bool takeSelfData);
    // Removes by session id; the self member, when named, takes the listed values.
    void RemoveMembers(const std::vector<api::protocol::MemberData>& members);
    // Applies updates newer than the members' own; with applySelfDirectly the self member takes its
    // updates whatever their time.
    void MembersUpdated(const std::vector<api::protocol::MemberUpdateData>& updates, bool applySelfDirectly);
    // The same with the current list already indexed by the caller.
    void MembersUpdated(const std::vector<api::protocol::MemberUpdateData>& updates, bool applySelfDirectly,
                        const RoomMemberIndex& existing);
    SessionIdToMembers BuildSessionIdToExistingMembersMap() const;
    // The current member list with its look-up by session id (the map above, without its allocations).
    RoomMemberIndex IndexExistingMembers() const;

private:
    // Passed in.
    const std::weak_ptr<RoomService> roomService_;
    const std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::string logQualifier_;
    const std::shared_ptr<Member> self_;
    const std::string roomId_;

    // Created here.
    const std::shared_ptr<Property<std::string>> alias_;
    const std::shared_ptr<Property<std::string>> name_;
    const std::shared_ptr<Property<std::string>> description_;
    const std::shared_ptr<Property<tavrin::room::RoomType>> type_;
    const std::shared_ptr<Property<Members>> members_;
    const std::shared_ptr<Property<std::string>> bridgeId_;
    const std::shared_ptr<Property<std::string>> pin_;
    const std::shared_ptr<api::common::ColdObservableProperty<unsigned long>> estimatedSize_;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
