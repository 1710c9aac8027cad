/*
 * Compacts the ring by shifting the entries that still miss payloads towards the front and erasing
 * the tail this leaves.
 */
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsCollectionForPayloadRecovery.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

void FecPayloadWithAssociatePayloadsCollectionForPayloadRecovery::RemoveRedundantEntry() {
    entries.erase(std::remove_if(entries.begin(), entries.end(), completeEntryFilter), entries.end());
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
