#pragma once

#include "Media/IInvalidRtpTimeStampDetector.h"
#include "Pipeline/MediaProtocol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/circular_buffer.hpp>

namespace tavrin {
namespace media {

// Valid is a payload whose RTP time-stamp units per sequence-number step, counted from the last
// valid payload, equal the (upper) median of the recent slopes. Only one protocol is judged.
class SequenceNumberBasedInvalidRtpTimeStampDetector final : public IInvalidRtpTimeStampDetector {
public:
    // A window of 0 slopes is taken as 1.
    SequenceNumberBasedInvalidRtpTimeStampDetector(pipeline::MediaProtocol mediaProtocol, size_t windowSize);

    bool IsRtpTimeStampValid(const std::shared_ptr<pipeline::Payload>& payload) override;
    void Print(std::ostream* stream) const override;

private:
    uint64_t Median() const;

    const pipeline::MediaProtocol mediaProtocol_;
    std::shared_ptr<pipeline::Payload> lastValidPayload_;
    boost::circular_buffer<uint64_t> rtpSlopes_;
    // Room for the median's partial sort, so judging allocates nothing.
    mutable std::vector<uint64_t> sorted_;
};

}  // namespace media
}  // namespace tavrin
