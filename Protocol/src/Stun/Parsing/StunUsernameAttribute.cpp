#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunUsernameAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[Username=" << username_.View() << "]";
}

bool StunUsernameAttribute::TryGetUsernamePair(std::string* first, std::string* second) const {
    const std::string_view username = username_.View();
    if (username.size() < kFirstFragmentLength) {
        return false;
    }
    *first = username.substr(0, kFirstFragmentLength);
    size_t rest = kFirstFragmentLength;
    if (username.size() > kFirstFragmentLength && username[kFirstFragmentLength] == ':') {
        ++rest;
    }
    *second = username.substr(rest);
    return true;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
