#pragma once

#include "Sdp/ISdpAttributeValueCodec.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// crypto: "tag suite key-params [session-params]" (RFC 4568); key material is never logged.
class SdpCryptoAttributeValueCodec final : public ISdpAttributeValueCodec {
public:
    bool TryRead(SdpAttributeValueType type, std::string_view value,
                 std::shared_ptr<ISdpAttributeValue>* result) const override;
    bool TryWrite(const ISdpAttributeValue& value, std::string* text) const override;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
