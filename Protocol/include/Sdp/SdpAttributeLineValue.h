#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/SdpAttributeLineValueContent.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// One a= line at either level. Its levels are its value's; its key is its attribute type, its
// unknown-attribute name and its value's key.
class SdpAttributeLineValue final : public ISdpLineValue {
public:
    explicit SdpAttributeLineValue(const SdpAttributeLineValueContent& content);
    // A read's content moves in once.
    explicit SdpAttributeLineValue(SdpAttributeLineValueContent&& content);

    SdpAttributeValueType GetAttributeType() const { return attributeType_; }
    const std::shared_ptr<ISdpAttributeValue>& GetAttributeValue() const { return attributeValue_; }
    const boost::optional<std::string>& GetUnknownAttributeDescription() const { return unknownAttributeDescription_; }

    void Print(std::ostream* stream) const override;
    SdpLineValueType GetType() const override { return SdpLineValueType::kAttribute; }
    bool CanBeSessionLevel() const override;
    bool CanBeMediaLevel() const override;
    bool KeyEquals(const ISdpLineValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpAttributeValueType attributeType_;
    const std::shared_ptr<ISdpAttributeValue> attributeValue_;
    const boost::optional<std::string> unknownAttributeDescription_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
