#include "Sdk/Chat/ChatMessage.h"

namespace tavrin {
namespace chat {

bool HaveSameId(const ChatMessage& a, const ChatMessage& b) {
    return a.GetMessageId() == b.GetMessageId();
}

}  // namespace chat
}  // namespace tavrin
