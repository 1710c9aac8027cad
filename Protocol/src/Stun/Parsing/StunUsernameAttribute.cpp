#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

void StunUsernameAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[Username=" << username_ << "]";
}

bool StunUsernameAttribute::TryGetUsernamePair(std::string* first, std::string* second) const {
    if (username_.size() < kFirstFragmentLength) {
        return false;
    }
    *first = username_.substr(0, kFirstFragmentLength);
    size_t rest = kFirstFragmentLength;
    if (username_.size() > kFirstFragmentLength && username_[kFirstFragmentLength] == ':') {
        ++rest;
    }
    *second = username_.substr(rest);
    return true;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
