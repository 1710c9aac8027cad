#include "Rtp/Fec/SequenceNumberUpdater.h"

#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

bool SequenceNumberUpdater::TryUpdateSequenceNumber(const std::shared_ptr<pipeline::Payload>& payload,
                                                    std::shared_ptr<pipeline::Payload>* renumbered) const {
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    if (sequenceNumber < entries_.front().first) {
        return false;
    }
    uint64_t offset = 0;
    for (const auto& entry : entries_) {
        if (entry.first > sequenceNumber) {
            break;
        }
        offset = entry.second;
    }
    if (offset == 0) {
        *renumbered = payload;
        return true;
    }
    pipeline::PayloadBuilder builder(payload);
    builder.WithSequenceNumber(sequenceNumber + offset);
    *renumbered = builder.BuildPayloadWithMoving();
    return true;
}

bool SequenceNumberUpdater::TryAllocateSpaceForFecPayloads(uint64_t start, uint64_t count) {
    if (start < entries_.back().first) {
        return false;
    }
    if (entries_.back().first != start + 1) {
        entries_.push_back({start + 1, entries_.back().second + count});
    }
    while (entries_.size() > kMaximumEntries) {
        entries_.erase(entries_.begin());
    }
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
