#pragma once

#include "Api/Protocol/IProtocol.h"
#include "Api/Protocol/JoinGetInfoRoomReponseData.h"
#include "Api/Protocol/MemberData.h"
#include "Api/Protocol/MemberUpdateData.h"
#include "Api/Protocol/RoomData.h"
#include "Api/Protocol/RoomEventData.h"
#include "Api/Room/IRoomParticipantInfoObservableFactory.h"
#include "Api/Room/RoomMemberIndex.h"

#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/RoomService.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace sdk {
namespace api {
namespace kovra {
class ISdkContext;
}  // namespace kovra

namespace room {

class Member;
class Room;
class SelfMember;

// The SDK's room service: one active room with its members, kept as two copies (the local one the
// application edits, the reconciled one that follows the backend), through the session's protocol client.
// All state lives on the service thread, the one consumer of a dispatcher of capacity 10; a hand-over the
// full queue refuses answers the request with 503. Callbacks of the requests run on the service thread.
// Other parts of the SDK reach its protocol client and its re-joined event beneath any decorators.
class RoomService : public tavrin::room::RoomService, public std::enable_shared_from_this<RoomService> {
public:
    using RoomReJoinedEventHandler = event::EventHandler<>;
    using Dispatcher = threading::WaitableDispatcher<threading::ThreadsafeDispatcher>;
    using ActiveRoomProperty = api::common::HotObservableProperty<std::shared_ptr<tavrin::room::Room>>;
    using MemberCommitCallback = std::function<void(const tavrin::common::RequestStatus&, const std::string&,
                                                    const boost::optional<api::common::SystemTimePoint>&)>;
    using ProtocolMemberResponse = api::protocol::UpdateMemberCallback;

    static constexpr int64_t kMemberUpdateTimeoutMilliseconds = 8000;
    static constexpr int64_t kWaitTimeoutMicroseconds = 8000000;
    static constexpr const char* kDefaultScreenName = "Member";

    // What the service takes from the SDK context; a test puts its own clock in.
    struct Services {
        std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory;
        std::shared_ptr<environment::ITimeProvider> timeProvider;
        std::shared_ptr<threading::FutureFactory> futureFactory;
        std::shared_ptr<network::ITimerFactory> timerFactory;
        std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory;

        static Services ForContext(const std::shared_ptr<const api::kovra::ISdkContext>& context);
    };

    static std::shared_ptr<RoomService> CreateRoomService(
        const std::shared_ptr<api::protocol::IProtocol>& protocol, const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const IRoomParticipantInfoObservableFactory>& participantInfoFactory,
        const std::shared_ptr<const api::kovra::ISdkContext>& sdkContext,
        const std::shared_ptr<logging::Logger>& logger);
    static std::shared_ptr<RoomService> CreateRoomService(
        const std::shared_ptr<api::protocol::IProtocol>& protocol, const std::shared_ptr<Dispatcher>& dispatcher,
        const std::shared_ptr<const IRoomParticipantInfoObservableFactory>& participantInfoFactory,
        const std::shared_ptr<const api::kovra::ISdkContext>& sdkContext, const Services& services,
        const std::shared_ptr<logging::Logger>& logger);

    // Leaves the active room first, waiting at most 8 s for the answer (not at all on the thread that
    // delivers the protocol client's answers, where it cannot arrive).
    ~RoomService() override;
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    const std::shared_ptr<api::protocol::IProtocol>& GetProtocol() const { return protocol_; }
    const std::shared_ptr<RoomReJoinedEventHandler>& GetRoomReJoinedEventHandler() const {
        return roomReJoinedEventHandler_;
    }

    std::shared_ptr<tavrin::room::Member> GetSelf() const override;
    std::shared_ptr<tavrin::room::Member> GetReconciledSelf() const override;
    std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::room::Room>>> GetObservableActiveRoom()
        const override;
    // Empty callbacks are refused with TavrinException on the calling thread.
    void GetRoomInfo(const std::string& roomId, const std::string& alias, const GetRoomInfoCallback& callback) override;
    void CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options,
                    const CreateRoomCallback& callback) override;
    void JoinRoom(const std::string& roomId, const std::string& alias, const JoinRoomCallback& callback) override;
    void LeaveRoom(const LeaveRoomCallback& callback) override;
    void DestroyRoom(const DestroyRoomCallback& callback) override;
    std::shared_ptr<tavrin::room::Stream> CreateStream(const std::string& uri, const tavrin::room::StreamType& type,
                                                       const tavrin::room::TrackState& audioState,
                                                       const tavrin::room::TrackState& videoState) override;

    // Called by the members and rooms this service made. The commits answer later on the service thread;
    // the reverts return once done there, after at most 8 s.
    void UpdateMember(const std::shared_ptr<tavrin::room::Member>& member,
                      const tavrin::room::Member::CommitCallback& callback);
    void RevertMemberChanges(const std::shared_ptr<tavrin::room::Member>& member);
    void UpdateRoom(const std::shared_ptr<tavrin::room::Room>& room,
                    const tavrin::room::Room::CommitCallback& callback);
    void RevertRoomChanges(const std::shared_ptr<tavrin::room::Room>& room);
    // Runs the work on the service thread (at once when called there), where room events change the
    // members: an edit of the self member and its commit made there meet no event between them. False when
    // the work was refused: a full queue, or a stand-in without a service thread.
    bool TryRunOnServiceThread(std::function<void()>&& work);

protected:
    // For stand-ins of the service that override every operation of the public interface: only the
    // protocol client and the re-joined event are set.
    RoomService(std::shared_ptr<api::protocol::IProtocol> protocol,
                std::shared_ptr<RoomReJoinedEventHandler> roomReJoinedEventHandler);

private:
    struct PendingMemberUpdate {
        std::shared_ptr<tavrin::room::Member> member;
        api::protocol::MemberUpdateData update;
        MemberCommitCallback commitCallback;
        uint64_t conflictCount = 0;
        ProtocolMemberResponse responseCallback;
    };
    enum class LeaveKind { kLeave, kDestroy };

    RoomService(const std::shared_ptr<api::protocol::IProtocol>& protocol,
                const std::shared_ptr<Dispatcher>& dispatcher,
                const std::shared_ptr<const IRoomParticipantInfoObservableFactory>& participantInfoFactory,
                const std::shared_ptr<const api::kovra::ISdkContext>& sdkContext, const Services& services,
                const std::shared_ptr<logging::Logger>& logger);
    void Initialize();
    api::protocol::MemberData CreateInitialSelfData() const;

    // Hand-overs to the service thread; false when the full queue refused the work.
    bool TryHandOver(std::function<void()>&& work, const char* description) const;
    // Work that must not be lost: tried again every 10 ms until the queue takes it.
    void HandOverUntilTaken(std::function<void()>&& work, const char* description) const;
    // Remembers the thread that delivers the protocol client's answers and events.
    void NoteDeliveringThread() const;

    // Requests.
    void RequestRoomInfo(const std::string& roomId, const std::string& alias, const GetRoomInfoCallback& callback);
    void RequestCreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options,
                           const CreateRoomCallback& callback);
    void RequestJoinRoom(const std::string& roomId, const std::string& alias, const JoinRoomCallback& callback);
    void RequestLeaveOrDestroy(LeaveKind kind, const LeaveRoomCallback& callback);
    void OnGetRoomInfo(const api::protocol::JoinGetInfoRoomReponseData& data, const JoinRoomCallback& callback,
                       tavrin::common::RequestStatus status);
    void OnRoomCreated(const boost::optional<api::protocol::RoomData>& data, const CreateRoomCallback& callback,
                       tavrin::common::RequestStatus status);
    void OnRoomJoined(const api::protocol::JoinGetInfoRoomReponseData& data, const JoinRoomCallback& callback,
                      tavrin::common::RequestStatus status);
    void OnRoomLeftOrDestroyed(const std::string& roomId, const LeaveRoomCallback& callback,
                               tavrin::common::RequestStatus status);
    void InitializeRoomAndBuildCache(const api::protocol::RoomData& room,
                                     const std::vector<api::protocol::MemberData>& members,
                                     const api::protocol::MemberData& self);
    // The two active rooms, when both are the service's own.
    bool TryGetRooms(std::shared_ptr<Room>* active, std::shared_ptr<Room>* reconciled) const;

    // Member and room updates.
    bool IsSelf(const tavrin::room::Member& member) const;
    void RunNextMemberUpdateIfAnyForMember(const std::shared_ptr<tavrin::room::Member>& member);
    void ProcessMemberUpdate(const std::shared_ptr<tavrin::room::Member>& member);
    MemberCommitCallback CreateMemberUpdateCommitCallback(const std::shared_ptr<tavrin::room::Member>& member,
                                                          const tavrin::room::Member::CommitCallback& callback);
    void OnMemberCommitted(const std::shared_ptr<tavrin::room::Member>& member,
                           const tavrin::room::Member::CommitCallback& callback, tavrin::common::RequestStatus status,
                           const std::string& message, const boost::optional<api::common::SystemTimePoint>& lastUpdate);
    void OnMemberUpdateResponse(const MemberCommitCallback& commitCallback,
                                const std::shared_ptr<tavrin::room::Member>& member,
                                api::protocol::RequestStatus status, const std::string& message,
                                const boost::optional<api::common::SystemTimePoint>& lastUpdate);
    void ApplyRoomUpdate(const std::shared_ptr<tavrin::room::Room>& room,
                         const tavrin::room::Room::CommitCallback& callback);
    void RunAndWait(std::function<void()>&& work, const char* description);

    // Room events and re-join.
    void OnRoomEvent(const api::protocol::IProtocol& protocol, api::protocol::RoomEventData&& event);
    void OnOnline(const api::protocol::IProtocol& protocol);
    // The event is the service thread's own copy: its member records are moved into the updates.
    void HandleRoomEvent(api::protocol::RoomEventData* event);
    void HandleOnline();
    void OnMembersJoinedOrUpdated(std::vector<api::protocol::MemberData>* members, const char* what);
    // Takes the screen names and streams of the records it makes updates of.
    std::vector<api::protocol::MemberUpdateData> ConvertToMemberUpdates(std::vector<api::protocol::MemberData>* members,
                                                                        const RoomMemberIndex& existing) const;
    void OnMembersLeft(const std::vector<api::protocol::MemberData>& members);
    void OnRoomUpdated(const api::protocol::RoomData& room);
    void OnRoomEnded(const std::string& roomId);
    void OnRoomReJoined(const api::protocol::JoinGetInfoRoomReponseData& answer);

    // Passed in or taken from the context.
    const std::shared_ptr<api::protocol::IProtocol> protocol_;
    const std::shared_ptr<Dispatcher> dispatcher_;
    const std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const IRoomParticipantInfoObservableFactory> roomParticipantInfoObservableFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const api::kovra::ISdkContext> sdkContext_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<RoomReJoinedEventHandler> roomReJoinedEventHandler_;
    // Created here.
    const std::shared_ptr<ActiveRoomProperty> activeRoom_;
    const std::shared_ptr<ActiveRoomProperty> reconciledActiveRoom_;
    mutable threading::ThreadAsserter threadAsserter_;
    mutable std::atomic<std::thread::id> deliveringThread_{std::thread::id()};

    // Set by Initialize.
    std::shared_ptr<Member> self_;
    std::shared_ptr<Member> reconciledSelf_;
    std::shared_ptr<SelfMember> readOnlyReconciledSelf_;
    std::unique_ptr<disposable::IDisposable> roomEventRegistration_;
    std::unique_ptr<disposable::IDisposable> onlineEventRegistration_;
    std::unique_ptr<tavrin::common::Disposable> activeRoomSubscription_;

    // Service thread only.
    std::unordered_map<std::string, std::deque<PendingMemberUpdate>> pendingMemberUpdates_;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
