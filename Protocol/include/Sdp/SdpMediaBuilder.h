#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Sdp/ISdpHasLineValueBuilder.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// Assembles or edits one media section. Used by one thread at a time; building does not consume
// it, each build makes a new section.
class SdpMediaBuilder final : public ISdpHasLineValueBuilder<SdpMediaBuilder> {
public:
    explicit SdpMediaBuilder(const std::shared_ptr<disposable::DisposableFactory>& disposableFactory);

    // Refuses a line that may not stand at media level (the builder's error, the latest kept).
    SdpMediaBuilder& AddLineValue(const std::shared_ptr<ISdpLineValue>& line) override;
    SdpMediaBuilder& WithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) override;
    SdpMediaBuilder& TryWithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) override;
    SdpMediaBuilder& TryWithoutAttributeLines(const SdpAttributeValueType& type) override;
    SdpMediaBuilder& UpdateLineValue(const std::shared_ptr<ISdpLineValue>& line) override;
    SdpMediaBuilder& UpdateOrAddLineValue(const std::shared_ptr<ISdpLineValue>& line) override;
    std::shared_ptr<SdpHasLineValueBuilder> GetSdpHasLineValueBuilder() const override { return lineBuilder_; }
    bool ContainsAttributeLine(SdpAttributeValueType type) const override;
    bool TryGetAttributeLines(SdpAttributeValueType type, AttributeLineRange* range) const override;

    SdpMediaBuilder& WithIndexInParentSdp(std::size_t index);
    SdpMediaBuilder& WithMediaLineValue(const std::shared_ptr<SdpMediaLineValue>& mediaLineValue);
    // Starts from an existing section: its index, its media line and its other lines.
    SdpMediaBuilder& WithSdpMedia(const std::shared_ptr<SdpMedia>& media);
    // Whether building moves the registrations of the section given to WithSdpMedia to the new one.
    SdpMediaBuilder& WithMovingDisposables(bool moving);

    // Both fail the check when unset.
    std::shared_ptr<SdpMediaLineValue> GetMediaLineValue() const;
    std::size_t GetIndexInParentSdp() const;

    // On false *reason tells why.
    bool VerifyAbilityToBuild(std::string* reason) const;
    // Fails the check with the reason when it cannot build.
    std::shared_ptr<SdpMedia> BuildSdpMedia() const;

private:
    bool TryRecordNotMediaLevel(const std::shared_ptr<ISdpLineValue>& line);

    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<SdpHasLineValueBuilder> lineBuilder_;
    boost::optional<std::string> error_;
    boost::optional<std::size_t> indexInParentSdp_;
    boost::optional<std::shared_ptr<SdpMediaLineValue>> mediaLineValue_;
    boost::optional<std::shared_ptr<SdpMedia>> sdpMedia_;
    bool movingDisposables_ = false;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
