#pragma once

#include "Sdp/ISdpAttributeValueCodec.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// fingerprint: a hash function name, a blank and the fingerprint, kept as text.
class SdpFingerprintAttributeValueCodec final : public ISdpAttributeValueCodec {
public:
    bool TryRead(SdpAttributeValueType type, std::string_view value,
                 std::shared_ptr<ISdpAttributeValue>* result) const override;
    bool TryWrite(const ISdpAttributeValue& value, std::string* text) const override;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
