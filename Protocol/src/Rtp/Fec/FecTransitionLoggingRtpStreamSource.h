/*
 * A pass-through filter for a received stream, built around one flag: ApplyFilter sets it at the
 * first FEC payload, and Print and HasSeenFecMessage report it.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Writes one line when a received stream's first FEC payload arrives; passes everything on.
class FecTransitionLoggingRtpStreamSource
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;

    FecTransitionLoggingRtpStreamSource(sdp::SdpRtpPayloadType redPacketType, sdp::SdpRtpPayloadType fecPacketType,
                                        std::shared_ptr<logging::Logger> logger)
        : redPacketType_(redPacketType), fecPacketType_(fecPacketType), logger_(std::move(logger)) {}

    void Print(std::ostream* stream) const override {
        *stream << "FecTransitionLoggingRtpStreamSource[HasSeenFecMessage=" << (hasSeenFecMessage_ ? 1 : 0) << "]";
    }

    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;

    bool HasSeenFecMessage() const { return hasSeenFecMessage_; }

private:
    // Both types must match for a payload to count as FEC: this one against the RTP payload type,
    // the other against a byte read from the media data.
    const sdp::SdpRtpPayloadType redPacketType_;
    const sdp::SdpRtpPayloadType fecPacketType_;
    const std::shared_ptr<logging::Logger> logger_;
    // Goes from false to true once and is not reset, so an instance logs at most one transition.
    // It is a plain bool, so calls on one instance must not run concurrently.
    bool hasSeenFecMessage_ = false;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
