/*
 * Tracks which payloads of one FEC payload's block have yet to arrive. The missing ones are bits
 * in a 64-bit mask and the arrived ones a sorted list; AddPayload clears a bit and inserts into
 * the list together, so their combined count stays constant.
 */
#include "Rtp/Fec/FecPayloadWithAssociatePayloads.h"

#include "Common/System/Checks.h"
#include "Rtp/Fec/SmallerSequenceNumberFirstComparator.h"

#include <algorithm>
#include <bitset>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

FecPayloadWithAssociatePayloads::FecPayloadWithAssociatePayloads(std::shared_ptr<pipeline::Payload> fecPayload,
                                                                 FecMessage&& message, uint64_t base,
                                                                 FecLevel0HeaderMask missing,
                                                                 AssociatePayloads&& associates)
    : fecPayload_(std::move(fecPayload)),
      message_(std::move(message)),
      base_(base),
      missing_(missing),
      associatePayloads_(std::move(associates)) {}

// The range test comes first because a number below the base would wrap in the subtraction, and an
// offset of 64 or more would make the shift invalid. With base 100, number 102 is looked up at bit
// 61.
bool FecPayloadWithAssociatePayloads::IsMissing(uint64_t sequenceNumber) const {
    if (sequenceNumber < base_ || sequenceNumber - base_ >= 64) {
        return false;
    }
    return (missing_ >> (63 - (sequenceNumber - base_)) & 1) != 0;
}

size_t FecPayloadWithAssociatePayloads::GetMissingCount() const {
    return std::bitset<64>(missing_).count();
}

size_t FecPayloadWithAssociatePayloads::AddPayload(const std::shared_ptr<pipeline::Payload>& mediaPayload) {
    const uint64_t sequenceNumber = mediaPayload->GetSequenceNumber();
    // Duplicates and payloads outside the mask fail this test and change nothing, so the returned
    // count is simply the present one.
    if (IsMissing(sequenceNumber)) {
        missing_ &= ~(uint64_t{1} << (63 - (sequenceNumber - base_)));
        const auto position = std::lower_bound(associatePayloads_.begin(), associatePayloads_.end(), sequenceNumber,
                                               SmallerSequenceNumberFirstComparator());
        associatePayloads_.insert(position, mediaPayload);
    }
    return GetMissingCount();
}

uint64_t FecPayloadWithAssociatePayloads::GetMissingSequenceNumber() const {
    const size_t count = GetMissingCount();
    if (count != 1) {
        TAVRIN_DEBUG_ASSERT(false, "GetMissingSequenceNumber is called when the missing sequence number set size ["
                                       << count << "] is not 1");
        return 0;
    }
    size_t offset = 0;
    // Ends because exactly one bit is set. With base 100 and only bit 60 set, it stops at offset 3
    // and the result is 103.
    while ((missing_ >> (63 - offset) & 1) == 0) {
        ++offset;
    }
    return base_ + offset;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
