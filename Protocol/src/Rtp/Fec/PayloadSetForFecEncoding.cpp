/*
 * Collects sent payloads in sequence order until enough payloads or frames justify an FEC block.
 * The expected cycle is AddPayload, TryPreparePayloadBlock, reading the block, then
 * ClearPreparedPayloadBlocks before more payloads are added.
 */
#include "Rtp/Fec/PayloadSetForFecEncoding.h"

#include "Common/System/Checks.h"
#include "Rtp/Fec/SmallerSequenceNumberFirstComparator.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

void PayloadSetForFecEncoding::AddPayload(const std::shared_ptr<pipeline::Payload>& payload) {
    const auto position = std::lower_bound(held_.begin(), held_.end(), payload->GetSequenceNumber(),
                                           SmallerSequenceNumberFirstComparator());
    // A repeated number leaves before it can raise the count or open a frame.
    if (position != held_.end() && (*position)->GetSequenceNumber() == payload->GetSequenceNumber()) {
        return;
    }
    held_.insert(position, payload);
    ++heldCount_;
    const uint64_t largest = held_.back()->GetSequenceNumber();
    // With 100 as the largest number, 52 leaves and 53 stays. The vector has one slot beyond the
    // span, so the insert fits before this trim.
    while (held_.size() > kMaximumBlockSpan || largest - held_.front()->GetSequenceNumber() >= kMaximumBlockSpan) {
        held_.erase(held_.begin());
    }
    const uint64_t frame = payload->GetRtpTimeStamp();
    if (std::find(openFrames_.begin(), openFrames_.end(), frame) == openFrames_.end() &&
        openFrames_.size() < openFrames_.capacity()) {
        openFrames_.push_back(frame);
    }
}

uint64_t PayloadSetForFecEncoding::GetLargestSequenceNumber() const {
    TAVRIN_CHECK(!held_.empty(), "Attempting to call GetLargestSequenceNumber on an empty payload set");
    return held_.back()->GetSequenceNumber();
}

bool PayloadSetForFecEncoding::TryPreparePayloadBlock(bool forced) {
    // Without an open frame nothing was added since the last block, so even a forced call yields
    // none.
    if (held_.empty() || openFrames_.empty()) {
        return false;
    }
    // Reaching either minimum is enough.
    if (!forced && heldCount_ < minimumPayloadsToEncode_ && openFrames_.size() < minimumFramesToEncode_) {
        return false;
    }
    openFrames_.clear();
    prepared_ = true;
    return true;
}

// Does nothing unless a block was prepared, so waiting payloads survive a stray call.
void PayloadSetForFecEncoding::ClearPreparedPayloadBlocks() {
    if (prepared_) {
        held_.clear();
        heldCount_ = 0;
        prepared_ = false;
    }
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
