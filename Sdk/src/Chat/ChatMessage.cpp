#include "Sdk/Chat/ChatMessage.h"

namespace tavrin {
namespace chat {

bool operator==(const std::shared_ptr<ChatMessage>& a, const std::shared_ptr<ChatMessage>& b) {
    if (a.get() == b.get()) {
        return true;
    }
    if (!a || !b) {
        return false;
    }
    return a->GetMessageId() == b->GetMessageId();
}

}  // namespace chat
}  // namespace tavrin
