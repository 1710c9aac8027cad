#include "Rtp/Fec/FecMaskArray.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

bool FecMaskArray::TryGenerate(const uint64_t* sequenceNumbers, size_t count, size_t numberOfFecPayloads,
                               size_t fecMaskDensity, Masks* masks) const {
    if (fecMaskDensity == 0) {
        TAVRIN_DEBUG_ASSERT(false,
                            "fecMaskDensity argument of TryGenerate [" << fecMaskDensity << "] is not greater than 0");
        return false;
    }
    if (numberOfFecPayloads < fecMaskDensity) {
        TAVRIN_DEBUG_ASSERT(false, "Number of FEC payloads requested [" << numberOfFecPayloads
                                                                        << "] is less than the minimum allowed ["
                                                                        << fecMaskDensity << "]");
        return false;
    }
    if (numberOfFecPayloads > kMaximumFecPayloads) {
        TAVRIN_DEBUG_ASSERT(false, "Number of FEC payloads requested [" << numberOfFecPayloads
                                                                        << "] is greater than the maximum allowed ["
                                                                        << kMaximumFecPayloads << "]");
        return false;
    }
    if (count == 0) {
        return false;
    }
    const uint64_t first = sequenceNumbers[0];
    const uint64_t span = sequenceNumbers[count - 1] - first + 1;
    if (sequenceNumbers[count - 1] < first || span > kMaximumSequenceNumberSpan) {
        TAVRIN_DEBUG_ASSERT(false, "The length of sequence number range [" << span
                                                                           << "] is greater than the maximum allowed ["
                                                                           << kMaximumSequenceNumberSpan << "]");
        return false;
    }
    masks->assign(numberOfFecPayloads, 0);
    for (size_t index = 0; index < count; ++index) {
        if (index > 0 && sequenceNumbers[index] == sequenceNumbers[index - 1]) {
            continue;
        }
        const FecLevel0HeaderMask bit = (uint64_t{1} << 63) >> (sequenceNumbers[index] - first);
        for (const uint32_t fecIndex :
             generator_->GenerateRandomNumberSet(0, static_cast<uint32_t>(numberOfFecPayloads - 1), fecMaskDensity)) {
            (*masks)[fecIndex] |= bit;
        }
    }
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
