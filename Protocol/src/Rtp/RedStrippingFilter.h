#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Rtp/Fec/RedPayloadReader.h"
#include "Rtp/Fec/RedPayloadWriter.h"

#include <memory>
#include <ostream>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace rtp {

// Unwraps one-block RED payloads whose block carries one of the listed payload types; everything
// else, RED with more blocks included, passes unchanged. T is the receive form
// (const std::shared_ptr<Payload>&) or the send form (PayloadContainer&&).
template <typename T>
class RedStrippingFilter final : public pipeline::IPayloadFilter2<T> {
public:
    RedStrippingFilter(const std::unordered_set<sdp::SdpRtpPayloadType>& payloadTypesToStrip,
                       const std::shared_ptr<const fec::RedPayloadReader>& redPayloadReader,
                       const std::shared_ptr<const fec::RedPayloadWriter>& redPayloadWriter);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) override;

private:
    // True when the payload is single-block RED of a listed type; *redPayload then holds its header.
    bool ShouldStrip(const pipeline::Payload* payload, fec::RedPayload* redPayload) const;

    const std::unordered_set<sdp::SdpRtpPayloadType> payloadTypesToStrip_;
    const std::shared_ptr<const fec::RedPayloadReader> redPayloadReader_;
    const std::shared_ptr<const fec::RedPayloadWriter> redPayloadWriter_;
};

extern template class RedStrippingFilter<const std::shared_ptr<pipeline::Payload>&>;
extern template class RedStrippingFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
