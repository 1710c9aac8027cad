#pragma once

#include "Sdp/ISdpAttributeValueCodec.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// rtcp-fb: "96 nack pli" or "* nack": a payload type (or the wildcard), a blank and the feedback
// text to the end of the line.
class SdpRtcpFeedbackAttributeValueCodec final : public ISdpAttributeValueCodec {
public:
    bool TryRead(SdpAttributeValueType type, std::string_view value,
                 std::shared_ptr<ISdpAttributeValue>* result) const override;
    bool TryWrite(const ISdpAttributeValue& value, std::string* text) const override;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
