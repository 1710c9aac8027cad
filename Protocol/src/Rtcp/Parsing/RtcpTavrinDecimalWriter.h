#pragma once

#include "Protocol/Rtcp/Parsing/RtcpTavrinValueType.h"
#include "Rtcp/Parsing/IRtcpTavrinValueWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A Float or Double by the writer's type, big-endian: the bit pattern as read when the value is of that
// type, else the number converted.
class RtcpTavrinDecimalWriter final : public IRtcpTavrinValueWriter {
public:
    explicit RtcpTavrinDecimalWriter(RtcpTavrinValueType type);

    size_t AddToBuffer(const IRtcpTavrinValue& value, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;

private:
    const RtcpTavrinValueType type_;
    const uint8_t width_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
