#include "Sdk/Chat/ChatUser.h"

namespace tavrin {
namespace chat {

bool operator==(const std::shared_ptr<ChatUser>& a, const std::shared_ptr<ChatUser>& b) {
    if (a.get() == b.get()) {
        return true;
    }
    if (!a || !b) {
        return false;
    }
    return a->GetSessionId() == b->GetSessionId();
}

}  // namespace chat
}  // namespace tavrin
