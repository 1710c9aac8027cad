#pragma once

#include "Sdp/ISdpAttributeValueCodec.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The codec of a flag attribute (x-enable-transcoding, x-disable-stun): the line's presence is the
// whole information, so any byte after the colon refuses it.
template <typename TValue>
class SdpGenericEmptyAttributeValueCodec final : public ISdpAttributeValueCodec {
public:
    bool TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                 std::shared_ptr<ISdpAttributeValue>* result) const override {
        if (!value.empty()) {
            return false;
        }
        *result = MakeSdpValue<TValue>();
        return true;
    }

    bool TryWrite(const ISdpAttributeValue& value, std::string* /*text*/) const override {
        return dynamic_cast<const TValue*>(&value) != nullptr;
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
