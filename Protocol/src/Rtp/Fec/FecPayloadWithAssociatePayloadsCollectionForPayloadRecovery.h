#pragma once

#include "Rtp/Fec/FecPayloadWithAssociatePayloads.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsFilter.h"

#include <cstddef>

#include <boost/circular_buffer.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// The FEC payloads a decoder still waits on, oldest first, in a ring of fixed capacity: appending to
// a full ring drops the oldest entry.
class FecPayloadWithAssociatePayloadsCollectionForPayloadRecovery {
public:
    explicit FecPayloadWithAssociatePayloadsCollectionForPayloadRecovery(size_t capacity) : entries(capacity) {}

    // Removes every entry that misses nothing, keeping the order of the others.
    void RemoveRedundantEntry();

    const FecPayloadWithAssociatePayloadsFilter<1> recoverableEntryFilter{};
    const FecPayloadWithAssociatePayloadsFilter<0> completeEntryFilter{};
    boost::circular_buffer<FecPayloadWithAssociatePayloads> entries;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
