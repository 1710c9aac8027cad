#include "Protocol/Sdp/SdpXTransportAttributeValue.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpXTransportAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpXTransportAttributeValue[CandidateType=" << content_.CandidateType.GetText()
            << ", PreferenceStrength=" << content_.PreferenceStrength.GetText()
            << ", Reliability=" << content_.Reliability.GetText() << ", Rank=" << content_.Rank.GetText() << "]";
}

bool SdpXTransportAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* transport = dynamic_cast<const SdpXTransportAttributeValue*>(&other);
    return transport != nullptr && content_.CandidateType == transport->content_.CandidateType;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
