#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/Buffer2.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/Parsing/RtpMessage.h"
#include "Rtp/Parsing/RtpMessageReader.h"

#include <chrono>
#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace rtp {

// Makes the pipeline payload of one received RTP packet. The payload's data is the whole datagram,
// shared, not copied; its RTP info gives the header, extension and footer sizes inside it. It is
// stamped with the arrival time, sequence number, RTP time stamp, marker, the extended marker of the
// header extension (element 8) and the SSRC as identifier. Immutable; any thread.
class RtpMessageToPipelinePayloadConverter {
public:
    static constexpr std::chrono::microseconds kVideoDuration{40000};
    static constexpr std::chrono::microseconds kAudioDuration{66666};
    static constexpr uint8_t kExtendedMarkerElementId = 8;

    explicit RtpMessageToPipelinePayloadConverter(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider);

    // False, *payload untouched, when the message holds no received datagram or the media type is
    // neither RTP nor SRTP. False with *payload set when the datagram is shorter than header,
    // extension and footer together. Never throws on packet contents.
    bool TryConvertToPayload(const parsing::RtpMessage& message, pipeline::MediaType mediaType,
                             pipeline::MediaProtocol mediaProtocol, std::shared_ptr<pipeline::Payload>* payload) const;
    // The same, moving the datagram out of the message instead of sharing it.
    bool TryConvertToPayload(parsing::RtpMessage&& message, pipeline::MediaType mediaType,
                             pipeline::MediaProtocol mediaProtocol, std::shared_ptr<pipeline::Payload>* payload) const;

    // The same of a datagram the reader framed without cutting it into a message (its layout and
    // header extension, null without one). False, with nothing built and the datagram untouched, when
    // it is shorter than header, extension and footer together.
    bool TryConvertFramed(const parsing::RtpHeader& header, const parsing::RtpMessageReader::Layout& layout,
                          const parsing::RtpHeaderExtension* extension, memory::Buffer2&& datagram,
                          pipeline::MediaType mediaType, pipeline::MediaProtocol mediaProtocol,
                          std::shared_ptr<pipeline::Payload>* payload) const;

    // The duration stamped for a protocol: the codecs of the table, then a default by family for
    // the others (video and the rest 40 ms, audio 66.666 ms).
    static std::chrono::microseconds GetDuration(pipeline::MediaProtocol mediaProtocol);

private:
    bool TryConvert(const parsing::RtpMessage& message, memory::Buffer2&& datagram, pipeline::MediaType mediaType,
                    pipeline::MediaProtocol mediaProtocol, std::shared_ptr<pipeline::Payload>* payload) const;
    // The payload of the datagram with its RTP info, header fields included.
    void Build(const parsing::RtpHeader& header, const pipeline::rtp::RtpPayloadInfo& info,
               pipeline::ExtendedMediaMarker extendedMarker, memory::Buffer2&& datagram, pipeline::MediaType mediaType,
               pipeline::MediaProtocol mediaProtocol, std::shared_ptr<pipeline::Payload>* payload) const;

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
