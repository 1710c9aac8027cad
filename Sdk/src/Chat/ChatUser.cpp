#include "Sdk/Chat/ChatUser.h"

namespace tavrin {
namespace chat {

bool HaveSameId(const ChatUser& a, const ChatUser& b) {
    return a.GetSessionId() == b.GetSessionId();
}

}  // namespace chat
}  // namespace tavrin
