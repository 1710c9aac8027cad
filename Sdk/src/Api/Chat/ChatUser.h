#pragma once

#include "Api/Protocol/ChatUserData.h"

#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Chat/ChatUser.h"

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

// The sender of chat messages as an observable object. Its properties have a value from creation on
// and change only when a message that holds it is updated.
class ChatUser : public tavrin::chat::ChatUser, public std::enable_shared_from_this<ChatUser> {
public:
    // A record without session id makes a user with an empty one.
    static std::shared_ptr<ChatUser> CreateChatUser(
        const api::protocol::ChatUserData& data,
        const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory);
    static std::shared_ptr<ChatUser> CreateChatUser(
        api::protocol::ChatUserData&& data,
        const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory);
    // The user's current values; for an empty pointer no session id, role Audience and the earliest time.
    static api::protocol::ChatUserData GetCurrentState(const std::shared_ptr<const tavrin::chat::ChatUser>& user);

    ChatUser(std::string sessionId, std::string screenName, const tavrin::room::MemberRole& role,
             const TimePoint& lastUpdate, const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory);
    ChatUser(const ChatUser&) = delete;
    ChatUser& operator=(const ChatUser&) = delete;

    const std::string& GetSessionId() const override { return sessionId_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableScreenName() const override {
        return Share(&screenName_);
    }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberRole>> GetObservableMemberRole() const override {
        return Share(&role_);
    }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableLastUpdate() const override {
        return Share(&lastUpdate_);
    }

    // Takes over the record's screen name, role and last update; the session id stays.
    void Update(const api::protocol::ChatUserData& data);

private:
    template <typename T>
    using Property = api::common::HotObservableProperty<T>;

    // The properties live inside the user; a handle to one of them shares the user's ownership.
    template <typename T>
    std::shared_ptr<Property<T>> Share(Property<T>* property) const {
        return property->ShareWith(shared_from_this());
    }

    const std::string sessionId_;
    mutable Property<std::string> screenName_;
    mutable Property<tavrin::room::MemberRole> role_;
    mutable Property<TimePoint> lastUpdate_;
};

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
