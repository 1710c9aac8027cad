#pragma once

#include "Pipeline/Payload.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/container/static_vector.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// The media payloads an origin strategy has sent and not yet protected, ascending by sequence
// number, with the frames (RTP time stamps) opened since the last block, and the block selection
// rule: a block is prepared when forced, or once `minimumPayloadsToEncode` payloads are held or
// `minimumFramesToEncode` frames are open; it covers the held payloads within 48 numbers of the
// largest, and older ones leave without FEC. Only those 48 numbers can ever be protected, so no more
// are stored; the count of held payloads goes on counting the ones let go.
class PayloadSetForFecEncoding {
public:
    static constexpr size_t kMaximumBlockSpan = 48;
    static constexpr size_t kMaximumOpenFrames = 64;
    using Payloads = boost::container::static_vector<std::shared_ptr<pipeline::Payload>, kMaximumBlockSpan + 1>;

    PayloadSetForFecEncoding(uint64_t minimumPayloadsToEncode, uint64_t minimumFramesToEncode)
        : minimumPayloadsToEncode_(minimumPayloadsToEncode), minimumFramesToEncode_(minimumFramesToEncode) {}

    void AddPayload(const std::shared_ptr<pipeline::Payload>& payload);
    bool IsEmpty() const { return held_.empty(); }
    uint64_t GetLargestSequenceNumber() const;
    // True with the block when one is due; the payloads before it leave.
    bool TryPreparePayloadBlock(bool forced);
    const Payloads& GetPreparedBlock() const { return held_; }
    // The prepared block leaves the set.
    void ClearPreparedPayloadBlocks();

private:
    const uint64_t minimumPayloadsToEncode_;
    const uint64_t minimumFramesToEncode_;
    Payloads held_;
    uint64_t heldCount_ = 0;
    boost::container::static_vector<uint64_t, kMaximumOpenFrames> openFrames_;
    bool prepared_ = false;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
