#pragma once

#include "Protocol/Rtcp/Parsing/RtcpTavrinValueType.h"
#include "Rtcp/Parsing/IRtcpTavrinValueReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// valueLength characters, one byte each, unchecked.
class RtcpTavrinStringReader final : public IRtcpTavrinValueReader {
public:
    bool TryRead(uint8_t valueLength, const memory::Buffer2View<const uint8_t*>& bytes,
                 std::shared_ptr<IRtcpTavrinValue>* value) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
