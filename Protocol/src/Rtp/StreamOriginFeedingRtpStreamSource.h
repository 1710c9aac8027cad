#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/IRtpMessageSource.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// Publishes every RTP or SRTP payload to the stream origin while it lives (held weakly, so a pipeline
// never keeps a closed origin alive), then passes the payload on unchanged.
class StreamOriginFeedingRtpStreamSource final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;

    explicit StreamOriginFeedingRtpStreamSource(const std::shared_ptr<IRtpMessageSource>& streamOrigin)
        : streamOrigin_(streamOrigin) {}

    void Print(std::ostream* stream) const override {
        *stream << "StreamOriginFeedingRtpStreamSource[";
        if (const auto origin = streamOrigin_.lock()) {
            origin->Print(stream);
        } else {
            *stream << "StreamOrigin=[expired]";
        }
        *stream << "]";
    }

    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override {
        const pipeline::MediaType type = payload->GetMediaType();
        if (type == pipeline::MediaType::kRtp || type == pipeline::MediaType::kSrtp) {
            if (const auto origin = streamOrigin_.lock()) {
                origin->PublishRtpMessage(payload);
            }
        }
        sink(payload);
    }

private:
    const std::weak_ptr<IRtpMessageSource> streamOrigin_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
