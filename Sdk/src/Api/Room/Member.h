#pragma once

#include "Api/Protocol/MemberData.h"
#include "Api/Protocol/MemberUpdateData.h"

#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Room/Member.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

class RoomService;

// A room member built from backend records and kept current by member updates. It holds its room service
// weakly: once the service is gone it works as a local object, CommitChanges answers 410 and Reload does
// nothing. Any thread may use it; its properties guard themselves.
class Member : public tavrin::room::Member, public std::enable_shared_from_this<Member> {
public:
    template <typename T>
    using Property = api::common::HotObservableProperty<T>;

    static std::shared_ptr<Member> CreateMember(
        const api::protocol::MemberData& data, const std::weak_ptr<RoomService>& roomService,
        const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory);
    // A snapshot through the public interface; a null member gives an Audience member, Offline, without id.
    static api::protocol::MemberData GetCurrentState(const std::shared_ptr<const tavrin::room::Member>& member);

    Member(const std::weak_ptr<RoomService>& roomService,
           const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
           const api::protocol::MemberData& data);
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    std::string GetSessionId() const override;
    std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberState>> GetObservableState() const override {
        return Share(&state_);
    }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableScreenName() const override {
        return Share(&screenName_);
    }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberRole>> GetObservableRole() const override {
        return Share(&role_);
    }
    std::shared_ptr<tavrin::common::Observable<Streams>> GetObservableStreams() const override {
        return Share(&streams_);
    }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableLastUpdate() const override {
        return Share(&lastUpdate_);
    }
    void CommitChanges(const CommitCallback& callback) override;
    void Reload() override;

    // Applies the present fields of the update; never changes the session id.
    void Update(const api::protocol::MemberUpdateData& update);
    // Only the room service replaces the id, on its own members, after a reconnection.
    void SetSessionId(const std::string& sessionId);
    // The id's std::hash, and whether the id equals the given one, without copying it.
    size_t HashSessionId() const;
    bool HasSessionId(const std::string& sessionId) const;
    // For a record of this member: none unless it is newer than the member's last update, else what the
    // record's TryGetDifference with this member's snapshot gives, without taking the snapshot. The
    // record's screen name and streams are moved into the update that comes back.
    boost::optional<api::protocol::MemberUpdateData> TryGetUpdateFromNewer(api::protocol::MemberData* record) const;
    // The last update's, role's and screen name's current values, read without a handle to the property.
    TimePoint GetLastUpdate() const { return lastUpdate_.GetValue(); }
    tavrin::room::MemberRole GetRole() const { return role_.GetValue(); }
    template <typename TReader>
    void ReadScreenName(TReader&& reader) const {
        screenName_.ReadValue(std::forward<TReader>(reader));
    }
    // Whether any update was applied since creation.
    bool HasReceivedServerUpdate() const { return receivedServerUpdate_.load(std::memory_order_acquire); }

private:
    class SessionIdLock;

    std::shared_ptr<tavrin::room::Stream> CreateStream(const api::protocol::StreamData& data) const;
    template <typename T>
    std::shared_ptr<Property<T>> Share(Property<T>* property) const {
        return property->ShareWith(shared_from_this());
    }

    // Passed in.
    const std::weak_ptr<RoomService> roomService_;
    const std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;

    // Created here. The properties live inside the member, so that a member is one allocation; a handle
    // to one of them shares the member's ownership.
    mutable Property<tavrin::room::MemberState> state_;
    mutable Property<std::string> screenName_;
    mutable Property<tavrin::room::MemberRole> role_;
    mutable Property<Streams> streams_;
    mutable Property<TimePoint> lastUpdate_;

    // State: the id under a spin lock, since the service replaces it while other threads read it.
    mutable std::atomic_flag sessionIdLock_ = ATOMIC_FLAG_INIT;
    std::string sessionId_;
    // Written with the id under its lock, read without it: a stale hash only fails a look-up that races
    // with the id's replacement.
    std::atomic<size_t> sessionIdHash_;
    std::atomic<bool> receivedServerUpdate_{false};
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
