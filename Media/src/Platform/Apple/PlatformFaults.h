#pragma once

#include "Platform/Apple/PlatformStatus.h"

#include <atomic>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

// Faults the platform codec layer can be told to show, so that the code above it can be tested on
// its failure paths. Every value is kNoError (no fault) until set; Reset clears them all.
class PlatformFaults final {
public:
    // Status of the next session creations.
    static std::atomic<OsStatus> sessionCreateStatus;
    // Status of the next decode calls themselves (kInvalidSessionError: the session was lost).
    static std::atomic<OsStatus> decodeCallStatus;
    // Status the output handler receives for the next decoded or encoded pictures.
    static std::atomic<OsStatus> pictureStatus;
    // Status of the next pixel-buffer locks.
    static std::atomic<OsStatus> pixelBufferLockStatus;

    static void Reset();
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
