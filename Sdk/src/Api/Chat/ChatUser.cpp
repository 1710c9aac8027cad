#include "Api/Chat/ChatUser.h"

#include "Common/Memory/PooledBlockSize.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {
namespace {

// The sender and its reference counts in one pooled block: a history merge makes and drops them by the hundred.
using ChatUserAllocator = memory::PooledSharedAllocator<ChatUser>;

}  // namespace

std::shared_ptr<ChatUser> ChatUser::CreateChatUser(
    const api::protocol::ChatUserData& data,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory) {
    return std::allocate_shared<ChatUser>(ChatUserAllocator(), data.SessionId.value_or(std::string()), data.ScreenName,
                                          data.Role, data.LastUpdate, factory);
}

std::shared_ptr<ChatUser> ChatUser::CreateChatUser(
    api::protocol::ChatUserData&& data, const std::shared_ptr<const api::common::ObservablePropertyFactory>& factory) {
    return std::allocate_shared<ChatUser>(ChatUserAllocator(),
                                          data.SessionId ? std::move(*data.SessionId) : std::string(),
                                          std::move(data.ScreenName), data.Role, data.LastUpdate, factory);
}

api::protocol::ChatUserData ChatUser::GetCurrentState(const std::shared_ptr<const tavrin::chat::ChatUser>& user) {
    api::protocol::ChatUserData data;
    if (!user) {
        data.Role = tavrin::room::MemberRole::Audience;
        data.LastUpdate = api::common::SystemTimePoint::min();
        return data;
    }
    data.SessionId = user->GetSessionId();
    data.ScreenName = user->GetObservableScreenName()->GetValue();
    data.Role = user->GetObservableMemberRole()->GetValue();
    data.LastUpdate = user->GetObservableLastUpdate()->GetValue();
    return data;
}

ChatUser::ChatUser(std::string sessionId, std::string screenName, const tavrin::room::MemberRole& role,
                   const TimePoint& lastUpdate, const std::shared_ptr<const api::common::ObservablePropertyFactory>&)
    : sessionId_(std::move(sessionId)),
      screenName_(std::move(screenName), boost::none),
      role_(role, boost::none),
      lastUpdate_(lastUpdate, boost::none) {}

void ChatUser::Update(const api::protocol::ChatUserData& data) {
    screenName_.SetValue(data.ScreenName);
    role_.SetValue(data.Role);
    lastUpdate_.SetValue(data.LastUpdate);
}

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
