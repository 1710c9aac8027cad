#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Stun/Parsing/IStunChecksumCalculator.h"
#include "Protocol/Stun/Parsing/StunHeader.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"
#include "Protocol/Stun/Parsing/StunMessageMethod.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Makes messages; stateless apart from the checksum calculator, which holds no state of its own, so
// one factory serves any number of threads.
class StunMessageFactory {
public:
    StunMessageFactory();

    // A received message over its bytes. It verifies its MESSAGE-INTEGRITY with the calling thread's HMAC
    // calculator, so reading a message costs no calculator and checks under one password share its key.
    std::shared_ptr<StunMessage> CreateStunMessage(const std::shared_ptr<StunHeader>& header,
                                                   const memory::Buffer2View<const uint8_t*>& messageBytes) const;
    // An empty message to send.
    std::shared_ptr<StunMessage> CreateStunMessage(const StunMessageClass& messageClass,
                                                   const StunMessageMethod& messageMethod) const;

private:
    std::shared_ptr<IStunChecksumCalculator> checksumCalculator_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
