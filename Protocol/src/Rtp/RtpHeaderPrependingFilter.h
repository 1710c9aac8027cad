#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Parsing/IRtpMessageWriter.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// Puts the fixed header and CSRCs of a received RTP or SRTP payload that holds none back in front of
// its bytes, from the payload's type, marker, sequence number, time stamp, SSRC and CSRCs: a new
// block of its own ahead of the received fragments, which are shared. The extension block stays
// where the receive path left it, at the start of the payload. Other payloads pass unchanged.
class RtpHeaderPrependingFilter final : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    RtpHeaderPrependingFilter(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                              std::shared_ptr<const parsing::IRtpMessageWriter> messageWriter);

    void Print(std::ostream* stream) const override { *stream << "RtpHeaderPrependingFilter[]"; }
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const parsing::IRtpMessageWriter> messageWriter_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
