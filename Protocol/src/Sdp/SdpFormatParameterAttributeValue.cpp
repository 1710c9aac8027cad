/*
 * Keeps one payload type with its format parameter text and lets the payload type alone decide key
 * equality and key hash, so a container keyed this way sees two parameter texts for one payload
 * type as the same entry.
 */
#include "Protocol/Sdp/SdpFormatParameterAttributeValue.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpFormatParameterAttributeValue::SdpFormatParameterAttributeValue(SdpRtpPayloadType payloadType,
                                                                   std::string formatSpecificParameters)
    : payloadType_(payloadType), formatSpecificParameters_(std::move(formatSpecificParameters)) {}

void SdpFormatParameterAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpFormatParameterAttributeValue[PayloadType[" << payloadType_ << "], FormatSpecificParameters["
            << formatSpecificParameters_ << "]]";
}

bool SdpFormatParameterAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* fmtp = dynamic_cast<const SdpFormatParameterAttributeValue*>(&other);
    return fmtp != nullptr && fmtp->payloadType_ == payloadType_;
}

// Must draw on the same field as KeyEquals; mixing in the parameters would give equal keys
// different hashes.
std::size_t SdpFormatParameterAttributeValue::KeyHash() const {
    std::size_t payloadTypeHash = 0;
    boost::hash_combine(payloadTypeHash, payloadType_);
    std::size_t seed = 0;
    boost::hash_combine(seed, payloadTypeHash);
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
