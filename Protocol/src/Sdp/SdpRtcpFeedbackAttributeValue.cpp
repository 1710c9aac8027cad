/*
 * Holds one rtcp-fb attribute's payload type text and feedback value, and makes the two together
 * its key. KeyEquals and KeyHash must keep reading the same fields, or equal keys could hash apart
 * and a duplicate line go unnoticed.
 */
#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValue.h"

#include "Sdp/SdpHashing.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpRtcpFeedbackAttributeValue::SdpRtcpFeedbackAttributeValue(const SdpRtcpFeedbackAttributeValueContent& content)
    : content_(content) {}

SdpRtcpFeedbackAttributeValue::SdpRtcpFeedbackAttributeValue(SdpRtcpFeedbackAttributeValueContent&& content)
    : content_(std::move(content)) {}

void SdpRtcpFeedbackAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpRtcpFeedbackAttributeValue[PayloadType[" << content_.PayloadType << "], Value["
            << content_.Value.GetText() << "]]";
}

// The payload type is compared as text, so the wildcard needs no case of its own: "* nack" and "96
// nack" are different keys.
bool SdpRtcpFeedbackAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* feedback = dynamic_cast<const SdpRtcpFeedbackAttributeValue*>(&other);
    return feedback != nullptr && feedback->content_.PayloadType == content_.PayloadType &&
           content_.Value == feedback->content_.Value;
}

std::size_t SdpRtcpFeedbackAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, HashText(content_.PayloadType));
    boost::hash_combine(seed, content_.Value.Hash());
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
