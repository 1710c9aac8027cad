#include "Protocol/Sdp/SdpAttributeLineValue.h"

#include "Sdp/SdpHashing.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpAttributeLineValue::SdpAttributeLineValue(const SdpAttributeLineValueContent& content)
    : attributeType_(content.AttributeType),
      attributeValue_(content.AttributeValue),
      unknownAttributeDescription_(content.UnknownAttributeDescription) {}

SdpAttributeLineValue::SdpAttributeLineValue(SdpAttributeLineValueContent&& content)
    : attributeType_(content.AttributeType),
      attributeValue_(std::move(content.AttributeValue)),
      unknownAttributeDescription_(std::move(content.UnknownAttributeDescription)) {}

void SdpAttributeLineValue::Print(std::ostream* stream) const {
    *stream << "SdpAttributeLineValue[Attribute[" << attributeType_ << "], Value[";
    if (attributeValue_) {
        attributeValue_->Print(stream);
    }
    *stream << "]";
    if (unknownAttributeDescription_) {
        *stream << ", Unknown Attribute Desription [" << *unknownAttributeDescription_ << "]";
    }
    *stream << "]";
}

bool SdpAttributeLineValue::CanBeSessionLevel() const {
    return attributeValue_ && attributeValue_->CanBeSessionLevel();
}

bool SdpAttributeLineValue::CanBeMediaLevel() const {
    return attributeValue_ && attributeValue_->CanBeMediaLevel();
}

bool SdpAttributeLineValue::KeyEquals(const ISdpLineValue& other) const {
    const auto* line = dynamic_cast<const SdpAttributeLineValue*>(&other);
    if (line == nullptr || line->attributeType_ != attributeType_ ||
        line->unknownAttributeDescription_ != unknownAttributeDescription_) {
        return false;
    }
    if (attributeValue_ && line->attributeValue_) {
        return attributeValue_->KeyEquals(*line->attributeValue_);
    }
    return !attributeValue_ && !line->attributeValue_;
}

std::size_t SdpAttributeLineValue::KeyHash() const {
    std::size_t typeHash = 0;
    boost::hash_combine(typeHash, static_cast<uint8_t>(attributeType_));
    std::size_t seed = 0;
    boost::hash_combine(seed, typeHash);
    if (attributeValue_) {
        boost::hash_combine(seed, attributeValue_->KeyHash());
    }
    if (unknownAttributeDescription_) {
        boost::hash_combine(seed, HashText(*unknownAttributeDescription_));
    }
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
