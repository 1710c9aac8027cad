#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"

#include <memory>
#include <ostream>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// Removes RTP padding (RFC 3550 section 5.1: with P set, the last byte counts the padding bytes,
// itself included) from unprotected payloads by slicing their media data. A padded payload that
// still has a footer, or whose count exceeds its media data, is dropped with a throttled warning:
// the count comes from the network. For both filter forms: shared payloads and containers.
template <typename Flow>
class DepaddingRtpStreamDestination final : public pipeline::IPayloadFilter2<Flow> {
public:
    explicit DepaddingRtpStreamDestination(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    void Print(std::ostream* stream) const override { *stream << "DepaddingRtpStreamDestination[]"; }

    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override {
        if constexpr (std::is_same_v<Flow, pipeline::PayloadContainer&&>) {
            // An unpadded payload, the usual one, passes as it came: no reference is taken or let go.
            if (!IsPadded(*payload.payload)) {
                sink(std::move(payload));
                return;
            }
            std::shared_ptr<pipeline::Payload> depadded;
            if (!TryDepad(payload.payload, &depadded)) {
                return;
            }
            payload.payload = std::move(depadded);
            sink(pipeline::PayloadContainer(std::move(payload)));
        } else {
            if (!IsPadded(*payload)) {
                sink(payload);
                return;
            }
            std::shared_ptr<pipeline::Payload> depadded;
            if (TryDepad(payload, &depadded)) {
                sink(depadded);
            }
        }
    }

    // False when the payload is dropped; *out is the payload itself when it had no padding.
    static bool TryDepad(const std::shared_ptr<pipeline::Payload>& payload, std::shared_ptr<pipeline::Payload>* out,
                         const std::shared_ptr<logging::Logger>& logger);

private:
    // An RTP or SRTP payload whose info says it is padded; TryDepad passes any other one as it is.
    static bool IsPadded(const pipeline::Payload& payload) {
        const pipeline::MediaType type = payload.GetMediaType();
        return (type == pipeline::MediaType::kRtp || type == pipeline::MediaType::kSrtp) &&
               payload.GetPayloadInfo().GetRtpInfo().padding;
    }

    bool TryDepad(const std::shared_ptr<pipeline::Payload>& payload, std::shared_ptr<pipeline::Payload>* out) const {
        return TryDepad(payload, out, logger_);
    }

    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin

#include "Protocol/Rtp/DepaddingRtpStreamDestination-inl.h"
