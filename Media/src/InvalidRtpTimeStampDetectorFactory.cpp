/*
 * Builds a new sequence-number-based detector per call from the given protocol and window size,
 * and returns it behind the IInvalidRtpTimeStampDetector interface.
 */
#include "Media/InvalidRtpTimeStampDetectorFactory.h"

#include "SequenceNumberBasedInvalidRtpTimeStampDetector.h"

namespace tavrin {
namespace media {

std::shared_ptr<IInvalidRtpTimeStampDetector> InvalidRtpTimeStampDetectorFactory::CreateSequenceNumberBasedDetector(
    pipeline::MediaProtocol mediaProtocol, size_t windowSize) const {
    return std::make_shared<SequenceNumberBasedInvalidRtpTimeStampDetector>(mediaProtocol, windowSize);
}

}  // namespace media
}  // namespace tavrin
