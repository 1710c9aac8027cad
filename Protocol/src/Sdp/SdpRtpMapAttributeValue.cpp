/*
 * Holds one rtpmap attribute, with two notions of sameness. The key is the payload type alone,
 * while Equals also compares encoding details. Two mappings can therefore clash as keys without
 * being equal.
 */
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"

#include "Sdp/SdpPrinting.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpRtpMapAttributeValue::SdpRtpMapAttributeValue(SdpRtpPayloadType payloadType, std::string encodingName,
                                                 pipeline::MediaProtocol protocol, uint32_t clockRate,
                                                 boost::optional<uint32_t> encodingParameters)
    : payloadType_(payloadType),
      encodingName_(std::move(encodingName)),
      protocol_(protocol),
      clockRate_(clockRate),
      encodingParameters_(encodingParameters) {}

// An absent encoding parameter equals only another absent one, so a mapping without it differs
// from one that states 1.
bool SdpRtpMapAttributeValue::Equals(const SdpRtpMapAttributeValue& other) const {
    return payloadType_ == other.payloadType_ && encodingName_ == other.encodingName_ &&
           clockRate_ == other.clockRate_ && encodingParameters_ == other.encodingParameters_;
}

void SdpRtpMapAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpRtpMapAttributeValue[PayloadType[" << payloadType_ << "], EncodingName[" << encodingName_
            << "], ClockRate[" << clockRate_ << "], EncodingParameters[";
    PrintOptional(*stream, encodingParameters_) << "]]";
}

// Two lines mapping payload type 96 share a key even when their encoding names or clock rates
// differ. KeyHash must stay limited to the payload type too, so that such lines hash alike.
bool SdpRtpMapAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* rtpMap = dynamic_cast<const SdpRtpMapAttributeValue*>(&other);
    return rtpMap != nullptr && rtpMap->payloadType_ == payloadType_;
}

std::size_t SdpRtpMapAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, payloadType_);
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
