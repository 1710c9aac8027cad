#pragma once

#include "Pipeline/MediaProtocol.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace media {

class IInvalidRtpTimeStampDetector;

// Makes the detectors of invalid RTP time stamps that the audio pipelines use; holds no state.
class InvalidRtpTimeStampDetectorFactory final {
public:
    // Judges payloads of the protocol against the median of the last windowSize slopes (at least 1).
    std::shared_ptr<IInvalidRtpTimeStampDetector> CreateSequenceNumberBasedDetector(
        pipeline::MediaProtocol mediaProtocol, size_t windowSize) const;
};

}  // namespace media
}  // namespace tavrin
