#include "Api/Room/Room.h"

#include "Api/Room/RoomService.h"

#include "Common/Logging/CollectionSeparator.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/TimeLogging.h"

#include <boost/none.hpp>

namespace tavrin {
namespace room {

bool operator==(const std::shared_ptr<Room>& left, const std::shared_ptr<Room>& right) {
    if (left.get() == right.get()) {
        return true;
    }
    if (!left || !right) {
        return false;
    }
    return left->GetRoomId() == right->GetRoomId();
}

}  // namespace room

namespace sdk {
namespace api {
namespace room {
namespace {

// The member list of a log line: each member with its printer, ", " between them.
struct RoomMembersText {
    const tavrin::room::Room::Members& members;
};

std::ostream& operator<<(std::ostream& stream, const RoomMembersText& text) {
    logging::CollectionSeparator separator("", ", ");
    for (const auto& member : text.members) {
        stream << separator << *member;
    }
    return stream;
}

std::string RoomValueOrEmpty(const boost::optional<std::string>& value) {
    return value ? *value : std::string();
}

boost::optional<std::string> RoomPresentIfNotEmpty(const std::string& value) {
    return value.empty() ? boost::none : boost::optional<std::string>(value);
}

}  // namespace

std::shared_ptr<Room> Room::CreateRoom(
    const api::protocol::RoomData& data, const std::shared_ptr<Member>& self,
    const std::weak_ptr<RoomService>& roomService,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<const IRoomParticipantInfoObservableFactory>& participantInfoFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::string& logQualifier) {
    return std::make_shared<Room>(data, self, roomService, observablePropertyFactory, participantInfoFactory, logger,
                                  logQualifier);
}

Room::Room(const api::protocol::RoomData& data, const std::shared_ptr<Member>& self,
           const std::weak_ptr<RoomService>& roomService,
           const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
           const std::shared_ptr<const IRoomParticipantInfoObservableFactory>& participantInfoFactory,
           const std::shared_ptr<logging::Logger>& logger, const std::string& logQualifier)
    : roomService_(roomService),
      observablePropertyFactory_(observablePropertyFactory),
      logger_(logger),
      logQualifier_(logQualifier),
      self_(self),
      roomId_(RoomValueOrEmpty(data.GetRoomId())),
      alias_(Property<std::string>::CreateHotObservableProperty(RoomValueOrEmpty(data.GetAlias()))),
      name_(Property<std::string>::CreateHotObservableProperty(data.GetName())),
      description_(Property<std::string>::CreateHotObservableProperty(data.GetDescription())),
      type_(Property<tavrin::room::RoomType>::CreateHotObservableProperty(data.GetType())),
      members_(Property<Members>::CreateHotObservableProperty(Members())),
      bridgeId_(Property<std::string>::CreateHotObservableProperty(RoomValueOrEmpty(data.GetBridgeId()))),
      pin_(Property<std::string>::CreateHotObservableProperty(RoomValueOrEmpty(data.GetPin()))),
      estimatedSize_(std::make_shared<api::common::ColdObservableProperty<unsigned long>>(
          participantInfoFactory->CreateEstimatedSizeObservableCreator(roomId_))) {}

api::protocol::RoomData Room::GetCurrentState(const std::shared_ptr<const tavrin::room::Room>& room) {
    if (!room) {
        return api::protocol::RoomData(boost::none, boost::none, "", "", tavrin::room::RoomType::Channel, {},
                                       boost::none, boost::none);
    }
    const std::string alias = room->GetObservableAlias()->GetValue();
    const std::string bridgeId = room->GetObservableBridgeId()->GetValue();
    const std::string pin = room->GetObservablePin()->GetValue();
    return api::protocol::RoomData(room->GetRoomId(), RoomPresentIfNotEmpty(alias),
                                   room->GetObservableName()->GetValue(), room->GetObservableDescription()->GetValue(),
                                   room->GetObservableType()->GetValue(), {}, RoomPresentIfNotEmpty(bridgeId),
                                   RoomPresentIfNotEmpty(pin));
}

void Room::CommitChanges(const CommitCallback& callback) {
    if (const auto roomService = roomService_.lock()) {
        roomService->UpdateRoom(shared_from_this(), callback);
        return;
    }
    callback(tavrin::common::RequestStatus::kUnauthorized, "no room service");
}

void Room::Reload() {
    if (const auto roomService = roomService_.lock()) {
        roomService->RevertRoomChanges(shared_from_this());
    }
}

Room::SessionIdToMembers Room::BuildSessionIdToExistingMembersMap() const {
    const Members members = members_->GetValue();
    SessionIdToMembers map;
    map.reserve(members.size());
    for (const auto& member : members) {
        // Every element is the SDK's own member: the self member or one this room made.
        map.emplace(member->GetSessionId(), std::static_pointer_cast<Member>(member));
    }
    return map;
}

RoomMemberIndex Room::IndexExistingMembers() const {
    return RoomMemberIndex(members_->GetValue());
}

void Room::AddMembers(const std::vector<api::protocol::MemberData>& members, bool takeSelfData) {
    const RoomMemberIndex existing = IndexExistingMembers();
    Members list = existing.GetMembers();
    list.reserve(list.size() + members.size());
    const std::string selfId = self_->GetSessionId();
    for (const auto& data : members) {
        std::shared_ptr<Member> created;
        Member* member = existing.Find(data.SessionId);
        if (member == nullptr) {
            if (data.SessionId == selfId) {
                list.push_back(self_);
                member = self_.get();
            } else {
                created = Member::CreateMember(data, roomService_, observablePropertyFactory_);
                list.push_back(created);
                member = created.get();
            }
        }
        if (data.SessionId != selfId || takeSelfData) {
            member->Update(data.GetFullUpdate(data.LastUpdate));
        }
    }
    TAVRIN_LOG(logger_, Debug) << "Room [" << roomId_ << ":" << logQualifier_
                               << "]: Added members. Current list: " << RoomMembersText{list};
    members_->SetValue(list);
}

void Room::RemoveMembers(const std::vector<api::protocol::MemberData>& members) {
    std::unordered_map<std::string, const api::protocol::MemberData*> removed;
    removed.reserve(members.size());
    for (const auto& data : members) {
        removed.emplace(data.SessionId, &data);
    }
    Members kept;
    for (const auto& member : members_->GetValue()) {
        if (removed.find(member->GetSessionId()) == removed.end()) {
            kept.push_back(member);
        }
    }
    const std::string selfId = self_->GetSessionId();
    for (const auto& data : members) {
        if (data.SessionId == selfId) {
            self_->Update(data.GetFullUpdate(data.LastUpdate));
        }
    }
    TAVRIN_LOG(logger_, Debug) << "Room [" << roomId_ << ":" << logQualifier_
                               << "]: Removed members. Current list: " << RoomMembersText{kept};
    members_->SetValue(kept);
}

void Room::MembersUpdated(const std::vector<api::protocol::MemberUpdateData>& updates, bool applySelfDirectly) {
    MembersUpdated(updates, applySelfDirectly, IndexExistingMembers());
}

void Room::MembersUpdated(const std::vector<api::protocol::MemberUpdateData>& updates, bool applySelfDirectly,
                          const RoomMemberIndex& existing) {
    const std::string selfId = self_->GetSessionId();
    for (const auto& update : updates) {
        if (update.SessionId == selfId && applySelfDirectly) {
            self_->Update(update);
            continue;
        }
        Member* const member = existing.Find(update.SessionId);
        if (member == nullptr) {
            TAVRIN_LOG(logger_, Warn) << "Room [" << roomId_ << ":" << logQualifier_ << "]: Ignoring member update ["
                                      << update << "] because there is not matching local member with that sessionId";
            continue;
        }
        const auto local = member->GetLastUpdate();
        if (update.LastUpdate <= local) {
            TAVRIN_LOG(logger_, Warn) << "Room [" << roomId_ << ":" << logQualifier_ << "]: Rejecting member update ["
                                      << update
                                      << "] because its last update timestamp is smaller than that of local copy ["
                                      << logging::TimeLogging::FormatDateTimeInZuluFormat(local) << "]";
            continue;
        }
        member->Update(update);
    }
    TAVRIN_LOG(logger_, Debug) << "Room [" << roomId_ << ":" << logQualifier_
                               << "]: Updated members. Current list: " << RoomMembersText{existing.GetMembers()};
    members_->SetValue(existing.GetMembers());
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
