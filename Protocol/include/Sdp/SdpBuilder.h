#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Sdp/ISdpHasLineValueBuilder.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"

#include <boost/optional.hpp>

#include <map>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The only way a description comes into being: collects session-level lines and one media-section
// builder per index, verifies them and builds the Sdp with its sections. Failed edits are recorded,
// not thrown, and reported when building. Used by one thread at a time; it can build again.
class SdpBuilder final : public ISdpHasLineValueBuilder<SdpBuilder> {
public:
    using SdpMediaBuilders = std::map<unsigned int, const std::shared_ptr<SdpMediaBuilder>>;

    explicit SdpBuilder(const std::shared_ptr<disposable::DisposableFactory>& disposableFactory);

    // Refuses a line that may not stand at session level (the builder's error, the latest kept).
    SdpBuilder& AddLineValue(const std::shared_ptr<ISdpLineValue>& line) override;
    SdpBuilder& WithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) override;
    SdpBuilder& TryWithoutLineValue(const std::shared_ptr<ISdpLineValue>& line) override;
    SdpBuilder& TryWithoutAttributeLines(const SdpAttributeValueType& type) override;
    SdpBuilder& UpdateLineValue(const std::shared_ptr<ISdpLineValue>& line) override;
    SdpBuilder& UpdateOrAddLineValue(const std::shared_ptr<ISdpLineValue>& line) override;
    std::shared_ptr<SdpHasLineValueBuilder> GetSdpHasLineValueBuilder() const override { return lineBuilder_; }
    bool ContainsAttributeLine(SdpAttributeValueType type) const override;
    bool TryGetAttributeLines(SdpAttributeValueType type, AttributeLineRange* range) const override;

    // Sets the media builder's index to the given one.
    SdpBuilder& AddSdpMediaBuilder(unsigned int index, const std::shared_ptr<SdpMediaBuilder>& mediaBuilder);
    // A new media builder started from the section, at the section's index.
    SdpBuilder& AddSdpMediaBuilder(const std::shared_ptr<SdpMedia>& media);
    // Takes over the session-level lines and the sections of an existing description.
    SdpBuilder& WithSdp(const std::shared_ptr<Sdp>& sdp);
    // Building then moves the registrations of the description given to WithSdp, and of its
    // sections, to the new ones. Call it right after WithSdp.
    SdpBuilder& WithMovingDisposables(bool moving);

    SdpMediaBuilders GetSdpMediaBuilders() const { return mediaBuilders_; }

    // Fails the check with the verification message when it cannot build.
    std::shared_ptr<Sdp> BuildSdp() const;
    // False, *sdp untouched and nothing logged when it cannot build.
    bool TryBuildSdp(std::shared_ptr<Sdp>* sdp) const;
    // On false *message tells why.
    bool VerifyAbilityToBuild(std::string* message) const;
    std::shared_ptr<Sdp> CreateSdpAndMedias() const;

private:
    bool TryRecordNotSessionLevel(const std::shared_ptr<ISdpLineValue>& line);

    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<SdpHasLineValueBuilder> lineBuilder_;
    boost::optional<std::string> error_;
    SdpMediaBuilders mediaBuilders_;
    boost::optional<std::shared_ptr<Sdp>> sdp_;
    bool movingDisposables_ = false;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
