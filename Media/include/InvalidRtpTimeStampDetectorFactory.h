#pragma once

namespace tavrin {
namespace media {

// Makes the detectors of invalid RTP time stamps that the audio pipelines use; holds no state.
class InvalidRtpTimeStampDetectorFactory final {};

}  // namespace media
}  // namespace tavrin
