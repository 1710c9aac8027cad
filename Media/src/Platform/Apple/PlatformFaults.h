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
    // Status of the next encode submissions (kInvalidSessionError: the session was lost).
    static std::atomic<OsStatus> encodeCallStatus;
    // Status the output handler receives for the next decoded or encoded pictures.
    static std::atomic<OsStatus> pictureStatus;
    // The encoder drops the next frames: their handler gets no sample.
    static std::atomic<bool> dropEncodedFrames;
    // Status of the next pixel-buffer locks and unlocks.
    static std::atomic<OsStatus> pixelBufferLockStatus;
    static std::atomic<OsStatus> pixelBufferUnlockStatus;
    // Status of the next pixel-buffer, format-description and sample-buffer creations.
    static std::atomic<OsStatus> pixelBufferCreateStatus;
    static std::atomic<OsStatus> formatDescriptionCreateStatus;
    static std::atomic<OsStatus> sampleBufferCreateStatus;
    // Status of the next reads of a sample's timing: its entry count, and one entry.
    static std::atomic<OsStatus> sampleTimingStatus;
    static std::atomic<OsStatus> sampleTimingEntryStatus;
    // The compression property (its key's number, -1 for none) refused with refusedPropertyStatus.
    static std::atomic<int> refusedProperty;
    static std::atomic<OsStatus> refusedPropertyStatus;

    static void Reset();
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
