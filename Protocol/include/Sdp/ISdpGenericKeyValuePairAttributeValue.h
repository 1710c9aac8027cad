#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpGenericKeyValuePairAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// An attribute value made of a key and named settings.
template <typename TKey, typename TValue>
class ISdpGenericKeyValuePairAttributeValue : public ISdpAttributeValue {
public:
    using AttributeKeyType = TKey;
    using Content = SdpGenericKeyValuePairAttributeValueContent<TKey, TValue>;

    virtual const Content& GetContent() const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
