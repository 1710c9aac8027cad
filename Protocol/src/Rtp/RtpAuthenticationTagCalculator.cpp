/*
 * Computes a keyed tag over a portion of a packet followed by a four-byte rollover count. One
 * overload derives the count from a counter and an offset and calls the other, which takes the
 * HMAC calculator through start, updates and finish. Though the methods are const, they change
 * that calculator's state, so two tags must not be interleaved on one instance.
 */
#include "Rtp/RtpAuthenticationTagCalculator.h"

#include "Common/Memory/Buffer2ViewAccessor.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RtpAuthenticationTagCalculator::RtpAuthenticationTagCalculator(
    std::shared_ptr<tavrin::crypto::IHmacCalculator> hmacCalculator,
    std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : hmacCalculator_(std::move(hmacCalculator)), bufferFactory_(std::move(bufferFactory)) {}

void RtpAuthenticationTagCalculator::CalculateAuthenticationTag(
    const memory::Buffer2View<const uint8_t*>& authenticatedPortion, const memory::Buffer2View<const uint8_t*>& key,
    const std::shared_ptr<const RtpRolloverCounter>& rolloverCounter, short offset, uint8_t* output) const {
    // A negative offset works through unsigned wrap-around: -1 becomes 0xFFFFFFFF, and adding it
    // to a count of 5 gives 4.
    CalculateAuthenticationTag(authenticatedPortion, key,
                               rolloverCounter->GetRolloverCount() + static_cast<uint32_t>(offset), output);
}

void RtpAuthenticationTagCalculator::CalculateAuthenticationTag(
    const memory::Buffer2View<const uint8_t*>& authenticatedPortion, const memory::Buffer2View<const uint8_t*>& key,
    uint32_t rolloverCount, uint8_t* output) const {
    memory::Buffer2ViewAccessor::VisitContiguous(bufferFactory_, key, [this](const uint8_t* bytes, size_t length) {
        hmacCalculator_->StartHmac(reinterpret_cast<const char*>(bytes), length);
    });
    for (auto fragments = authenticatedPortion.GetFragmentIterator();;) {
        const auto fragment = fragments.GetFragmentInfo();
        hmacCalculator_->UpdateHmac(fragment.data, fragment.size);
        if (!fragments.HasNext()) {
            break;
        }
        fragments = fragments.GetNext();
    }
    // Shifts make the byte order independent of the host: a count of 0x00000102 is fed as 00 00 01
    // 02.
    const uint8_t rolloverCountBytes[4] = {
        static_cast<uint8_t>(rolloverCount >> 24), static_cast<uint8_t>(rolloverCount >> 16),
        static_cast<uint8_t>(rolloverCount >> 8), static_cast<uint8_t>(rolloverCount)};
    hmacCalculator_->UpdateHmac(rolloverCountBytes, sizeof(rolloverCountBytes));
    // The output needs room for all kOutputLength bytes, even if the caller uses fewer.
    hmacCalculator_->FinishHmac(output);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
