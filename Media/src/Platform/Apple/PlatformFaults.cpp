#include "Platform/Apple/PlatformFaults.h"

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

std::atomic<OsStatus> PlatformFaults::sessionCreateStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::decodeCallStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::pictureStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::pixelBufferLockStatus{kNoError};

void PlatformFaults::Reset() {
    sessionCreateStatus = kNoError;
    decodeCallStatus = kNoError;
    pictureStatus = kNoError;
    pixelBufferLockStatus = kNoError;
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
