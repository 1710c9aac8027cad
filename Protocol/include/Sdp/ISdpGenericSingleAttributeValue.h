#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// An attribute value with exactly one content of type T.
template <typename T>
class ISdpGenericSingleAttributeValue : public ISdpAttributeValue {
public:
    virtual T GetContent() const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
