#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadFlowAccessor.h"
#include "Protocol/Rtp/IRtpMessageSource.h"

#include <memory>
#include <ostream>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// Publishes every RTP or SRTP payload to the stream origin while it lives (held weakly, so a pipeline
// never keeps a closed origin alive), then passes the payload on unchanged. For shared payloads (the
// receive road) and for containers (the end of a stream-ending send pipeline).
template <typename T = const std::shared_ptr<pipeline::Payload>&>
class StreamOriginFeedingRtpStreamSource final : public pipeline::IPayloadFilter2<T> {
public:
    using Flow = T;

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

    void ApplyFilter(Flow value, const pipeline::MediaSinkHandler2<Flow>& sink) override {
        const std::shared_ptr<pipeline::Payload>& payload = pipeline::PayloadFlowAccessor::GetPayload(value);
        if (payload != nullptr) {
            const pipeline::MediaType type = payload->GetMediaType();
            if (type == pipeline::MediaType::kRtp || type == pipeline::MediaType::kSrtp) {
                if (const auto origin = streamOrigin_.lock()) {
                    origin->PublishRtpMessage(payload);
                }
            }
        }
        sink(std::forward<Flow>(value));
    }

private:
    const std::weak_ptr<IRtpMessageSource> streamOrigin_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
