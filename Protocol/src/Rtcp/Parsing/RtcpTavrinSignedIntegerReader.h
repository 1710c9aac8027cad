#pragma once

#include "Protocol/Rtcp/Parsing/RtcpTavrinValueType.h"
#include "Rtcp/Parsing/IRtcpTavrinValueReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A big-endian signed integer of the width of its type; the value-length byte is not looked at.
class RtcpTavrinSignedIntegerReader final : public IRtcpTavrinValueReader {
public:
    explicit RtcpTavrinSignedIntegerReader(RtcpTavrinValueType type);

    bool TryRead(uint8_t valueLength, const memory::Buffer2View<const uint8_t*>& bytes,
                 std::shared_ptr<IRtcpTavrinValue>* value) const override;

private:
    const RtcpTavrinValueType type_;
    const uint8_t width_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
