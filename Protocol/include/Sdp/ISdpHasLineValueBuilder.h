#pragma once

#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/SdpHasLineValueBuilder.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// The line operations of the description builder and the media-section builder. None throws on a
// bad edit: a refused line becomes the builder's error and building then fails.
template <typename TBuilder>
class ISdpHasLineValueBuilder {
public:
    using AttributeLineRange = SdpHasLineValueBuilder::AttributeLineRange;

    virtual ~ISdpHasLineValueBuilder() = default;

    virtual TBuilder& AddLineValue(const std::shared_ptr<ISdpLineValue>& line) = 0;
    virtual TBuilder& WithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) = 0;
    virtual TBuilder& TryWithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) = 0;
    virtual TBuilder& TryWithoutAttributeLines(const SdpAttributeValueType& type) = 0;
    virtual TBuilder& UpdateLineValue(const std::shared_ptr<ISdpLineValue>& line) = 0;
    virtual TBuilder& UpdateOrAddLineValue(const std::shared_ptr<ISdpLineValue>& line) = 0;
    virtual std::shared_ptr<SdpHasLineValueBuilder> GetSdpHasLineValueBuilder() const = 0;
    virtual bool ContainsAttributeLine(SdpAttributeValueType type) const = 0;
    virtual bool TryGetAttributeLines(SdpAttributeValueType type, AttributeLineRange* range) const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
