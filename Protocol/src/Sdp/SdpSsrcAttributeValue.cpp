/*
 * Holds one source attribute of an SSRC, whose name is either an enumerator or, where there is
 * none for it, a text. The key is the SSRC and the name without the value, so 1234 cname:a and
 * 1234 cname:b are equal as keys.
 */
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"

#include "Sdp/SdpPrinting.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpSsrcAttributeValue::SdpSsrcAttributeValue(SdpMediaSsrc ssrc, SdpSsrcAttributeValueType attribute,
                                             boost::optional<std::string> value)
    : ssrc_(ssrc), attribute_(attribute), value_(std::move(value)) {}

// Every attribute built here has the same enumerator, so only the kept text tells two of them
// apart.
SdpSsrcAttributeValue::SdpSsrcAttributeValue(SdpMediaSsrc ssrc, std::string unknownAttributeName,
                                             boost::optional<std::string> value)
    : ssrc_(ssrc),
      attribute_(SdpSsrcAttributeValueType::kUnknownAttribute),
      value_(std::move(value)),
      unknownAttributeName_(std::move(unknownAttributeName)) {}

void SdpSsrcAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpSsrcAttributeValue[Ssrc[" << ssrc_ << "], Attribute[";
    // The text takes precedence, since the enumerator beside it says no more than that the name is
    // unknown.
    if (unknownAttributeName_) {
        *stream << *unknownAttributeName_;
    } else {
        *stream << attribute_;
    }
    *stream << "], Value[";
    PrintOptional(*stream, value_) << "]]";
}

bool SdpSsrcAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* ssrc = dynamic_cast<const SdpSsrcAttributeValue*>(&other);
    return ssrc != nullptr && ssrc->ssrc_ == ssrc_ && ssrc->attribute_ == attribute_ &&
           ssrc->unknownAttributeName_ == unknownAttributeName_;
}

// Mixes only fields that KeyEquals compares, so that equal keys hash alike; value_ must stay out
// of both.
std::size_t SdpSsrcAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, ssrc_);
    boost::hash_combine(seed, static_cast<uint8_t>(attribute_));
    if (unknownAttributeName_) {
        boost::hash_combine(seed, *unknownAttributeName_);
    }
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
