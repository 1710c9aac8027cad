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

// Writes the RTP fixed header and CSRC list (RFC 3550 section 5.1) into the space the assembly line
// reserved at the start of the packet, in place:
//
//   byte 0   V=2, P from the info's Padding, X when an extension is present, CC
//   byte 1   M from the payload's marker, PT
//   2-3      low 16 bits of the payload's sequence number
//   4-7      low 32 bits of its RTP time stamp
//   8-11     SSRC: low 32 bits of its identifier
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
