/*
 * Drops frames by their position within a repeating group of input sequence numbers and closes the
 * gaps in the output numbering. The last output number is kept between calls without a lock, so
 * calls must not overlap.
 */
#include "FrameDropRationalDownSamplingStrategy.h"

#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

void FrameDropRationalDownSamplingStrategy::Print(std::ostream* stream) const {
    *stream << "FrameDropRationalDownSamplingStrategy[downSamplingRatio=" << numerator_ << "/" << denominator_ << "]";
}

void FrameDropRationalDownSamplingStrategy::ProcessFrame(const std::shared_ptr<pipeline::Payload>& payload,
                                                         const EmitFunction& emit) {
    const auto sequenceNumber = static_cast<int64_t>(payload->GetSequenceNumber());
    // The test for 0 avoids a modulo by zero. With 6/5, number 11 has position 5 and is dropped,
    // while 12 has position 0 and passes.
    const int64_t position = numerator_ == 0 ? sequenceNumber : sequenceNumber % numerator_;
    if (position >= denominator_) {
        return;
    }
    const uint64_t outputSequenceNumber =
        lastOutputSequenceNumber_ ? *lastOutputSequenceNumber_ + 1 : payload->GetSequenceNumber();
    lastOutputSequenceNumber_ = outputSequenceNumber;
    pipeline::PayloadBuilder builder(payload);
    emit(builder.WithSequenceNumber(outputSequenceNumber).BuildPayload());
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
