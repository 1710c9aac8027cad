#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Writes the payload's extended marker, when it has one, into the "ext-marker" header-extension
// element of the outgoing packet, under the id the extension map binds, keeping the other elements.
class ExtendedMarkerHeaderExtensionAddingFilter final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    // Block header, element header, one byte of data and padding.
    static constexpr size_t kPotentialSizeAdded = 8;

    ExtendedMarkerHeaderExtensionAddingFilter(
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const parsing::RtpHeaderExtensionReader& headerExtensionReader,
        const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;
    size_t GetPotentialSizeAddedToContainer() const override { return kPotentialSizeAdded; }

private:
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> extendedPayloadBuilderFactory_;
    const parsing::RtpHeaderExtensionReader headerExtensionReader_;
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap> headerExtensionMap_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
