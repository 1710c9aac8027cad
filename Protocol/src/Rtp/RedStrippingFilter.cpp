/*
 * Takes the RED header off RTP payloads, in the receive form and in the send form, with one
 * template. ApplyFilter finds the payload through an overload for the form at hand, lets
 * ShouldStrip read the RED header, and passes everything it declines on unchanged. The header that
 * was read then drives the unwrapping, in place where possible and otherwise through the writer's
 * new payload.
 */
#include "Rtp/RedStrippingFilter.h"

#include "Pipeline/PayloadInfo.h"
#include "Rtp/RedFilterPrinting.h"

#include <type_traits>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// Two overloads give the template one way to look at the payload without taking it from its
// holder.
const pipeline::Payload* RedStrippingFilterPayloadOf(const std::shared_ptr<pipeline::Payload>& payload) {
    return payload.get();
}
const pipeline::Payload* RedStrippingFilterPayloadOf(const pipeline::PayloadContainer& container) {
    return container.payload.get();
}

}  // namespace

template <typename T>
RedStrippingFilter<T>::RedStrippingFilter(const std::unordered_set<sdp::SdpRtpPayloadType>& payloadTypesToStrip,
                                          const std::shared_ptr<const fec::RedPayloadReader>& redPayloadReader,
                                          const std::shared_ptr<const fec::RedPayloadWriter>& redPayloadWriter)
    : payloadTypesToStrip_(payloadTypesToStrip),
      redPayloadReader_(redPayloadReader),
      redPayloadWriter_(redPayloadWriter) {}

template <typename T>
void RedStrippingFilter<T>::Print(std::ostream* stream) const {
    *stream << "RedStrippingFilter[payloadTypesToStrip=";
    RedFilterPrinting::PrintTypes(stream, payloadTypesToStrip_, redPayloadReader_->GetRedPayloadType());
}

// The tests run from cheap to costly and depend on their order: the null test guards the
// dereferences, and the block's type is looked up only after the reader has filled *redPayload.
template <typename T>
bool RedStrippingFilter<T>::ShouldStrip(const pipeline::Payload* payload, fec::RedPayload* redPayload) const {
    // A block header with the F bit set is 128 or more, never a listed type: only one block unwraps.
    return payload != nullptr && payload->GetMediaType() == pipeline::MediaType::kRtp &&
           redPayloadReader_->TryReadRedPayload(*payload, redPayload) &&
           payloadTypesToStrip_.count(redPayload->encodedMediaPacketType) != 0;
}

template <typename T>
void RedStrippingFilter<T>::ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) {
    fec::RedPayload redPayload;
    if (!ShouldStrip(RedStrippingFilterPayloadOf(payload), &redPayload)) {
        sink(std::forward<T>(payload));
        return;
    }
    // A received payload that this stage alone holds is unwrapped where it lies.
    if constexpr (std::is_same_v<T, const std::shared_ptr<pipeline::Payload>&>) {
        // When this returns false, control falls through to the writer below, so the payload is
        // still unwrapped.
        if (redPayloadWriter_->TryRewriteToEncodedMediaPayload(redPayload, payload)) {
            sink(payload);
            return;
        }
    }
    // The container form keeps the assembly-line payload.
    sink(redPayloadWriter_->WriteToEncodedMediaPayload(redPayload, std::forward<T>(payload)));
}

// The member bodies are visible only here, so a further form of T needs its own line here and an
// extern declaration in the header.
template class RedStrippingFilter<const std::shared_ptr<pipeline::Payload>&>;
template class RedStrippingFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
