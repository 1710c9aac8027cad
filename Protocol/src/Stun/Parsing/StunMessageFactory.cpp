#include "Protocol/Stun/Parsing/StunMessageFactory.h"

#include "Stun/Parsing/StunChecksumCalculator.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

StunMessageFactory::StunMessageFactory() : checksumCalculator_(std::make_shared<StunChecksumCalculator>()) {}

std::shared_ptr<StunMessage> StunMessageFactory::CreateStunMessage(
    const std::shared_ptr<StunHeader>& header, const memory::Buffer2View<const uint8_t*>& messageBytes) const {
    // No HMAC calculator of its own: VerifyIntegrity borrows the verifying thread's.
    return std::make_shared<StunMessage>(checksumCalculator_, nullptr, messageBytes, header);
}

std::shared_ptr<StunMessage> StunMessageFactory::CreateStunMessage(const StunMessageClass& messageClass,
                                                                   const StunMessageMethod& messageMethod) const {
    return std::make_shared<StunMessage>(checksumCalculator_, messageClass, messageMethod);
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
