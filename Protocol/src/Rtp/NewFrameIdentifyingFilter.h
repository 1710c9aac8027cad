#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"

#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// Announces each new frame of a received stream (an RTP time stamp above the last announced one)
// as a `NewFrame` on the stream's message source, which it does not keep alive. A packet that still
// counts RTP header bytes is refused with a warning and goes no further. Passes everything else on.
class NewFrameIdentifyingFilter final : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;

    explicit NewFrameIdentifyingFilter(const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;

private:
    const std::weak_ptr<IRtpMessageSourceWithFeedback> messageSource_;
    boost::optional<uint64_t> lastRtpTimeStamp_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
