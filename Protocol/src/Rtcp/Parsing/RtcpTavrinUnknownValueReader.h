#pragma once

#include "Rtcp/Parsing/IRtcpTavrinValueReader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// valueLength bytes of a type this system does not know.
class RtcpTavrinUnknownValueReader final : public IRtcpTavrinValueReader {
public:
    bool TryRead(uint8_t valueLength, const memory::Buffer2View<const uint8_t*>& bytes,
                 std::shared_ptr<IRtcpTavrinValue>* value) const override;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
