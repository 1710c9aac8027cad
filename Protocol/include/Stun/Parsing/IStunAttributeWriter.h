#pragma once

#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Stun/Parsing/IStunAttribute.h"
#include "Protocol/Stun/Parsing/StunHeader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Writes the value of one attribute at offset, never its header or padding, and returns the bytes
// written: the attribute's GetSize(), or 0 when the attribute is not of the writer's class (reported,
// log only). A destination too small throws TavrinException. Writers are stateless and shared.
class IStunAttributeWriter {
public:
    virtual ~IStunAttributeWriter() = default;

    virtual size_t AddToBuffer(const std::shared_ptr<IStunAttribute>& attribute, const StunTransactionId& transactionId,
                               const std::shared_ptr<memory::Buffer>& buffer, size_t offset) const = 0;
    virtual size_t AddToBuffer(const std::shared_ptr<IStunAttribute>& attribute, const StunTransactionId& transactionId,
                               const memory::Buffer2View<uint8_t*>& view, size_t offset) const = 0;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
