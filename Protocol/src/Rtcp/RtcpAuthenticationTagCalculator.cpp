/*
 * Runs one HMAC as a strict start, update, finish sequence on the calculator it holds. The key has
 * to be handed over in one contiguous block, while the data may arrive in pieces, because an HMAC
 * fed piecewise equals the one over the joined bytes.
 */
#include "Rtcp/RtcpAuthenticationTagCalculator.h"

#include "Common/Memory/Buffer2ViewAccessor.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpAuthenticationTagCalculator::RtcpAuthenticationTagCalculator(
    std::shared_ptr<tavrin::crypto::IHmacCalculator> hmacCalculator,
    std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : hmacCalculator_(std::move(hmacCalculator)), bufferFactory_(std::move(bufferFactory)) {}

void RtcpAuthenticationTagCalculator::CalculateAuthenticationTag(const memory::Buffer2View<const uint8_t*>& data,
                                                                 const memory::Buffer2View<const uint8_t*>& key,
                                                                 uint8_t* tag) const {
    memory::Buffer2ViewAccessor::VisitContiguous(bufferFactory_, key, [this](const uint8_t* bytes, size_t size) {
        hmacCalculator_->StartHmac(reinterpret_cast<const char*>(bytes), size);
    });
    // A zero-length key starts the HMAC explicitly, so the calls below work on a fresh state.
    if (key.GetSize() == 0) {
        hmacCalculator_->StartHmac("", 0);
    }
    if (data.GetSize() != 0) {
        // The loop reads a fragment before asking for the next, so it needs at least one; hence
        // the size check above.
        for (auto iterator = data.GetFragmentIterator();;) {
            const auto info = iterator.GetFragmentInfo();
            hmacCalculator_->UpdateHmac(info.data, static_cast<size_t>(info.size));
            if (!iterator.HasNext()) {
                break;
            }
            iterator = iterator.GetNext();
        }
    }
    hmacCalculator_->FinishHmac(tag);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
