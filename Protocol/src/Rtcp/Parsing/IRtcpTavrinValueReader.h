#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpTavrinValue.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads one value of a key-type-value block.
class IRtcpTavrinValueReader {
public:
    virtual ~IRtcpTavrinValueReader() = default;
    // bytes run from the value's first byte to the end of the payload; valueLength is the block's
    // value-length byte. False, value untouched, when the value does not fit or is refused.
    virtual bool TryRead(uint8_t valueLength, const memory::Buffer2View<const uint8_t*>& bytes,
                         std::shared_ptr<IRtcpTavrinValue>* value) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
