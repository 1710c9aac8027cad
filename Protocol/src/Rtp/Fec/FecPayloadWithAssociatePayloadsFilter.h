#pragma once

#include "Rtp/Fec/FecPayloadWithAssociatePayloads.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Accepts an entry missing exactly N payloads: 1 is recoverable, 0 complete.
template <size_t N>
struct FecPayloadWithAssociatePayloadsFilter {
    bool operator()(const FecPayloadWithAssociatePayloads& entry) const { return entry.GetMissingCount() == N; }
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
