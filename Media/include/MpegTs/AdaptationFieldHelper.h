#pragma once

#include "Media/MpegTs/Parsing/AdaptationField.h"

#include <cstddef>

namespace tavrin {
namespace media {
namespace mpegts {

class AdaptationFieldHelper final {
public:
    // The 0xFF bytes that, with the 4-byte header and an adaptation field of length and flags bytes and no
    // PCR, fill a packet around payloadSize bytes. Throws TavrinException from 183 bytes on, which need the
    // one-byte field of length 0 instead.
    static size_t CalculateStuffingBytesCount(size_t payloadSize);

    // Whether the field carries a PCR: flag set and value present. A flag and a value that disagree are
    // reported and count as no PCR.
    static bool HasProgramClockReference(const parsing::AdaptationField& adaptationField);
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
