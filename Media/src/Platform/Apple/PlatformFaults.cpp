/*
 * Defines the process-wide fault switches, all starting at no fault, and the call that puts them
 * back. The platform layer's functions read a switch at their start or, for an unlock, after the
 * work is done. Reading does not clear it, so a fault stays in force until it is overwritten or
 * reset.
 */
#include "Platform/Apple/PlatformFaults.h"

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

std::atomic<OsStatus> PlatformFaults::sessionCreateStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::decodeCallStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::encodeCallStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::pictureStatus{kNoError};
std::atomic<bool> PlatformFaults::dropEncodedFrames{false};
std::atomic<OsStatus> PlatformFaults::pixelBufferLockStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::pixelBufferUnlockStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::pixelBufferCreateStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::formatDescriptionCreateStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::sampleBufferCreateStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::sampleTimingStatus{kNoError};
std::atomic<OsStatus> PlatformFaults::sampleTimingEntryStatus{kNoError};
// The cleared value is -1 rather than 0, because the switch holds a property key's number and not
// a status.
std::atomic<int> PlatformFaults::refusedProperty{-1};
std::atomic<OsStatus> PlatformFaults::refusedPropertyStatus{kNoError};

// Each switch is stored on its own, so a thread running meanwhile may see some faults cleared and
// others still set. A new switch needs a line here as well as its definition, or it would leak
// into the next test.
void PlatformFaults::Reset() {
    sessionCreateStatus = kNoError;
    decodeCallStatus = kNoError;
    encodeCallStatus = kNoError;
    pictureStatus = kNoError;
    dropEncodedFrames = false;
    pixelBufferLockStatus = kNoError;
    pixelBufferUnlockStatus = kNoError;
    pixelBufferCreateStatus = kNoError;
    formatDescriptionCreateStatus = kNoError;
    sampleBufferCreateStatus = kNoError;
    sampleTimingStatus = kNoError;
    sampleTimingEntryStatus = kNoError;
    refusedProperty = -1;
    refusedPropertyStatus = kNoError;
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
