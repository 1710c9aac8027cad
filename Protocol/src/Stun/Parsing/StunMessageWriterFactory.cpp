#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"

#include "Common/Crypto/HmacSha1Calculator.h"
#include "Stun/Parsing/StunChecksumCalculator.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

StunMessageWriterFactory::StunMessageWriterFactory(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const StunAttributeFactory>& attributeFactory,
    const std::shared_ptr<const StunAttributeWriterFactory>& attributeWriterFactory)
    : bufferFactory_(bufferFactory),
      attributeFactory_(attributeFactory),
      attributeWriterFactory_(attributeWriterFactory) {}

std::shared_ptr<StunMessageWriter> StunMessageWriterFactory::CreateStunMessageWriter() const {
    return std::make_shared<StunMessageWriter>(bufferFactory_, attributeFactory_, attributeWriterFactory_,
                                               std::make_shared<const StunChecksumCalculator>(),
                                               std::make_shared<const tavrin::crypto::Md5Calculator>(),
                                               std::make_shared<tavrin::crypto::HmacSha1Calculator>());
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
