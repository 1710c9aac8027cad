#pragma once

#include <memory>
#include <string>

namespace tavrin {
namespace chat {

// A chat message as the programming interface shows it.
class ChatMessage {
public:
    virtual ~ChatMessage() = default;

    virtual const std::string& GetMessageId() const = 0;
};

// Whether the two messages have the same id.
bool HaveSameId(const ChatMessage& a, const ChatMessage& b);

// The same object, or both present with equal message ids; an empty pointer equals only an empty one.
inline bool operator==(const std::shared_ptr<ChatMessage>& a, const std::shared_ptr<ChatMessage>& b) {
    return a.get() == b.get() || (a && b && HaveSameId(*a, *b));
}

}  // namespace chat
}  // namespace tavrin
