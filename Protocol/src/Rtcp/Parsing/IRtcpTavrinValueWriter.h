#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpTavrinValue.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes one value of a key-type-value block at an offset the caller has made room for; returns the
// bytes written, 0 for a value of another class (or an empty one).
class IRtcpTavrinValueWriter {
public:
    virtual ~IRtcpTavrinValueWriter() = default;
    virtual size_t AddToBuffer(const IRtcpTavrinValue& value, const memory::Buffer2View<uint8_t*>& view,
                               size_t offset) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
