#pragma once

#include "Sdk/Common/Observable.h"
#include "Sdk/Room/MemberRole.h"

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace chat {

// A chat user as the programming interface shows it: the session id is fixed, the other details are
// properties that change when the backend reports the sender again.
class ChatUser {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    virtual ~ChatUser() = default;

    virtual const std::string& GetSessionId() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservableScreenName() const = 0;
    virtual std::shared_ptr<common::Observable<room::MemberRole>> GetObservableMemberRole() const = 0;
    virtual std::shared_ptr<common::Observable<TimePoint>> GetObservableLastUpdate() const = 0;
};

// Whether the two users have the same session id.
bool HaveSameId(const ChatUser& a, const ChatUser& b);

// The same object, or both present with equal session ids; an empty pointer equals only an empty one.
inline bool operator==(const std::shared_ptr<ChatUser>& a, const std::shared_ptr<ChatUser>& b) {
    return a.get() == b.get() || (a && b && HaveSameId(*a, *b));
}

}  // namespace chat
}  // namespace tavrin
