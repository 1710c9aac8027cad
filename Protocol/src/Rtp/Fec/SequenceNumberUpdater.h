#pragma once

#include "Pipeline/Payload.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include <boost/container/static_vector.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Renumbers media payloads as sent, leaving room for the FEC payloads inserted behind them: a short
// list of (first sequence number as received, offset), the offset of a payload being that of the last
// entry not above its number. Starts as (0, 0); keeps at most 11 entries, dropping the oldest.
class SequenceNumberUpdater {
public:
    static constexpr size_t kMaximumEntries = 11;

    SequenceNumberUpdater() { entries_.push_back({0, 0}); }

    // False when the number lies before the oldest entry. An unchanged number keeps the payload itself.
    bool TryUpdateSequenceNumber(const std::shared_ptr<pipeline::Payload>& payload,
                                 std::shared_ptr<pipeline::Payload>* renumbered) const;
    // Room for `count` FEC payloads behind the payload received as `start`; false when start lies
    // before the newest entry.
    bool TryAllocateSpaceForFecPayloads(uint64_t start, uint64_t count);

private:
    boost::container::static_vector<std::pair<uint64_t, uint64_t>, kMaximumEntries + 1> entries_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
