#pragma once

#include "Common/Memory/IBitDecoder.h"

namespace tavrin {
namespace media {
namespace video {

// Reads the bits of an H.264 NAL unit as if its emulation-prevention bytes (the 0x03 after two zero
// bytes) were not there. Keeps no state, so one instance serves any number of readers.
class H264EmulationPreventionByteSkippingBitDecoder final : public memory::IBitDecoder {
public:
    int ReadBitOrReturnNegative1(const uint8_t* data, size_t* bitPosition, size_t bitLimit) const override;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
