#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Message writers over shared factories; each writer gets calculators of its own, so no two writers
// share an HMAC computation. Read-only after construction: usable from any thread.
class StunMessageWriterFactory {
public:
    StunMessageWriterFactory(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                             const std::shared_ptr<const StunAttributeFactory>& attributeFactory,
                             const std::shared_ptr<const StunAttributeWriterFactory>& attributeWriterFactory);

    std::shared_ptr<StunMessageWriter> CreateStunMessageWriter() const;

private:
    std::shared_ptr<memory::BufferFactory> bufferFactory_;
    std::shared_ptr<const StunAttributeFactory> attributeFactory_;
    std::shared_ptr<const StunAttributeWriterFactory> attributeWriterFactory_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
