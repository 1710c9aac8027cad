#pragma once

#include "Protocol/Rtcp/Parsing/RtcpTavrinValueType.h"
#include "Rtcp/Parsing/IRtcpTavrinValueReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One byte, 0 or 1; the value-length byte is not looked at.
class RtcpTavrinBoolReader final : public IRtcpTavrinValueReader {
public:
    bool TryRead(uint8_t valueLength, const memory::Buffer2View<const uint8_t*>& bytes,
                 std::shared_ptr<IRtcpTavrinValue>* value) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
