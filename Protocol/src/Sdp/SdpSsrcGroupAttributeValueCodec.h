#pragma once

#include "Sdp/ISdpAttributeValueCodec.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// ssrc-group: a semantics and at least one SSRC, each behind one blank.
class SdpSsrcGroupAttributeValueCodec final : public ISdpAttributeValueCodec {
public:
    bool TryRead(SdpAttributeValueType type, std::string_view value,
                 std::shared_ptr<ISdpAttributeValue>* result) const override;
    bool TryWrite(const ISdpAttributeValue& value, std::string* text) const override;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
