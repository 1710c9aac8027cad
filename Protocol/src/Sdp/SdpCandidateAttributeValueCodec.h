#pragma once

#include "Sdp/ISdpAttributeValueCodec.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// candidate: the ICE candidate grammar (RFC 8839), with raddr, rport and further name/value
// pairs kept in order.
class SdpCandidateAttributeValueCodec final : public ISdpAttributeValueCodec {
public:
    bool TryRead(SdpAttributeValueType type, std::string_view value,
                 std::shared_ptr<ISdpAttributeValue>* result) const override;
    bool TryWrite(const ISdpAttributeValue& value, std::string* text) const override;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
