#pragma once

#include "Rtcp/Parsing/IRtcpTavrinValueWriter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The bytes as they came.
class RtcpTavrinUnknownValueWriter final : public IRtcpTavrinValueWriter {
public:
    size_t AddToBuffer(const IRtcpTavrinValue& value, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
