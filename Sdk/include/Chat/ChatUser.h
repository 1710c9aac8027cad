#pragma once

#include <memory>
#include <string>

namespace tavrin {
namespace chat {

// A chat user as the programming interface shows it.
class ChatUser {
public:
    virtual ~ChatUser() = default;

    virtual const std::string& GetSessionId() const = 0;
};

// Whether the two users have the same session id.
bool HaveSameId(const ChatUser& a, const ChatUser& b);

// The same object, or both present with equal session ids; an empty pointer equals only an empty one.
inline bool operator==(const std::shared_ptr<ChatUser>& a, const std::shared_ptr<ChatUser>& b) {
    return a.get() == b.get() || (a && b && HaveSameId(*a, *b));
}

}  // namespace chat
}  // namespace tavrin
