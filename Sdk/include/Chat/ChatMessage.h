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

// The same object, or both present with equal message ids; an empty pointer equals only an empty one.
bool operator==(const std::shared_ptr<ChatMessage>& a, const std::shared_ptr<ChatMessage>& b);

}  // namespace chat
}  // namespace tavrin
