#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Rtp/Parsing/IRtpMessageWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Writes the RTP fixed header and CSRC list of the payload's fields (`RtpHeaderFromPayload`) into the
// space the assembly line reserved at the start of the packet, in place.
//
// It runs after encryption (the header travels in clear) and before the authentication tag. A
// header that does not fill the reserved space exactly drops the packet with a warning.
class HeaderSerializingRtpStreamDestination final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    HeaderSerializingRtpStreamDestination(std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                                          std::shared_ptr<const parsing::IRtpMessageWriter> messageWriter);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;

private:
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const parsing::IRtpMessageWriter> messageWriter_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
