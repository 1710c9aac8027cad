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

// The same object, or both present with equal session ids; an empty pointer equals only an empty one.
bool operator==(const std::shared_ptr<ChatUser>& a, const std::shared_ptr<ChatUser>& b);

}  // namespace chat
}  // namespace tavrin
