#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {

// Turns RTP payloads into media payloads: strips the RTP header and header extension, maps the RTP
// payload type to a protocol and stamps the media type (and, when given, a fixed duration and typed
// information). Other payloads, and RTP payloads of unmapped types, pass unchanged; RTP payloads
// without bytes behind the header are dropped with a throttled warning. A road whose stages after
// the decoder pass each payload on and never read it again may have the decoded payloads handed over,
// so that those stages change them where they lie. A packet without a header that reaches the decoder
// handed over, its sole holder, is itself decoded where it lies.
class RtpDecoderFilter final : public pipeline::ISharedPayloadFilter {
public:
    using PayloadTypeMap = std::unordered_map<protocol::sdp::SdpRtpPayloadType, pipeline::MediaProtocol>;

    RtpDecoderFilter(pipeline::MediaType mediaType, PayloadTypeMap payloadTypeMap,
                     const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                     const std::shared_ptr<logging::Logger>& logger,
                     const std::optional<std::chrono::microseconds>& duration = std::nullopt,
                     const std::optional<pipeline::PayloadInfo>& payloadInfo = std::nullopt,
                     bool handOverDecoded = false);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    // Out of the line of packets that carry a header, which every receiving road decodes.
    __attribute__((noinline)) void DecodeWhereItLies(const std::shared_ptr<pipeline::Payload>& payload,
                                                     pipeline::MediaProtocol protocol) const;

    const pipeline::MediaType mediaType_;
    const PayloadTypeMap payloadTypeMap_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::optional<std::chrono::microseconds> duration_;
    const std::optional<pipeline::PayloadInfo> payloadInfo_;
    const bool handOverDecoded_;
};

}  // namespace media
}  // namespace tavrin
