#pragma once

#include "Rtcp/Parsing/IRtcpTavrinValueWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// 1 for true, 0 for false.
class RtcpTavrinBoolWriter final : public IRtcpTavrinValueWriter {
public:
    size_t AddToBuffer(const IRtcpTavrinValue& value, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
