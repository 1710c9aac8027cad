#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Takes the "ext-marker" element out of received packets (its value was read into the payload
// before); the other elements stay in their order, and a block left empty goes.
class ExtendedMarkerHeaderExtensionRemovingFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    ExtendedMarkerHeaderExtensionRemovingFilter(
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const parsing::RtpHeaderExtensionReader& headerExtensionReader,
        const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> extendedPayloadBuilderFactory_;
    const parsing::RtpHeaderExtensionReader headerExtensionReader_;
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap> headerExtensionMap_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
