#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/StunMessage.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Where an attribute reader puts what it read: a new shared attribute, or one made in place in the
// message being read, which then needs no allocation of its own.
class StunAttributeSink {
public:
    explicit StunAttributeSink(std::shared_ptr<IStunAttribute>* shared) : shared_(shared) {}
    explicit StunAttributeSink(StunMessage* message) : message_(message) {}

    template <typename Attribute, typename... Args>
    void Make(Args&&... args) const {
        if (message_ != nullptr) {
            message_->EmplaceAttribute<Attribute>(std::forward<Args>(args)...);
        } else {
            *shared_ = std::make_shared<Attribute>(std::forward<Args>(args)...);
        }
    }

private:
    std::shared_ptr<IStunAttribute>* const shared_ = nullptr;
    StunMessage* const message_ = nullptr;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
