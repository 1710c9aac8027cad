/*
 * Reads the FEC message out of a payload, then walks its mask from the top bit down and looks up
 * each protected number among the held media payloads. A hit joins the associates and a miss sets
 * the same bit in the missing mask. The entry is assigned only at the end, so a failure leaves the
 * caller's object as it was.
 */
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsFactory.h"

#include "Common/System/Checks.h"

#include <algorithm>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

bool FecPayloadWithAssociatePayloadsFactory::TryCreateFecPayloadWithAssociatePayloads(
    const std::shared_ptr<pipeline::Payload>& fecPayload, const HeldPayloadSet& heldMediaPayloads,
    FecPayloadWithAssociatePayloads* entry) const {
    FecMessage message;
    if (!fecMessageReader_->TryRead(*fecPayload, &message)) {
        TAVRIN_DEBUG_ASSERT(false, "The payload [" << *fecPayload
                                                   << "] passed to FecPayloadWithAssociatePayloadsFactory can not be "
                                                      "parsed");
        return false;
    }
    const uint64_t sequenceNumber = fecPayload->GetSequenceNumber();
    const uint64_t base = message.header.rolloverSequenceNumberBase;
    // FEC payloads are numbered after the block they protect, so a number at or below the base
    // contradicts the header.
    if (sequenceNumber <= base) {
        TAVRIN_DEBUG_ASSERT(false, "The packet sequence number of a fec payload ["
                                       << sequenceNumber
                                       << "] is smaller than or equal to the sequence number base in fec header ["
                                       << base << "]");
        return false;
    }
    FecPayloadWithAssociatePayloads::AssociatePayloads associates;
    FecLevel0HeaderMask missing = 0;
    FecLevel0HeaderMask remaining = message.header.mask;
    // At most 48 bits are set; the walk stops at the last one.
    for (uint64_t offset = 0; remaining != 0; ++offset, remaining <<= 1) {
        if ((remaining >> 63) == 0) {
            continue;
        }
        const uint64_t protectedNumber = base + offset;
        // The search yields the first held payload whose number is not smaller, which may be a
        // later one, hence the equality test that follows. With base 200, mask bits 63 and 61 set
        // and only 200 held, 200 is associated and bit 61, for 202, becomes missing.
        const auto held = std::lower_bound(heldMediaPayloads.begin(), heldMediaPayloads.end(), protectedNumber,
                                           SmallerSequenceNumberFirstComparator());
        if (held != heldMediaPayloads.end() && (*held)->GetSequenceNumber() == protectedNumber) {
            // Offsets only rise, so appending keeps the list ascending, as AddPayload's binary
            // search requires.
            associates.push_back(*held);
        } else {
            missing |= uint64_t{1} << (63 - offset);
        }
    }
    *entry = FecPayloadWithAssociatePayloads(fecPayload, std::move(message), base, missing, std::move(associates));
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
