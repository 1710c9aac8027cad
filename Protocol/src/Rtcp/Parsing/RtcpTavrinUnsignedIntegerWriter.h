#pragma once

#include "Protocol/Rtcp/Parsing/RtcpTavrinValueType.h"
#include "Rtcp/Parsing/IRtcpTavrinValueWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The low bytes of the number, as many as its type's width, big-endian.
class RtcpTavrinUnsignedIntegerWriter final : public IRtcpTavrinValueWriter {
public:
    explicit RtcpTavrinUnsignedIntegerWriter(RtcpTavrinValueType type);

    size_t AddToBuffer(const IRtcpTavrinValue& value, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;

private:
    const uint8_t width_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
