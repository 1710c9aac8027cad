#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"

namespace tavrin {
namespace media {
namespace video {
namespace {

// A byte is an emulation-prevention byte when it is 0x03 and follows two zero bytes; the zeros
// cannot themselves be such bytes, so looking back needs no state.
bool IsEmulationPreventionByte(const uint8_t* data, size_t byteIndex) {
    return byteIndex >= 2 && data[byteIndex] == 0x03 && data[byteIndex - 1] == 0x00 && data[byteIndex - 2] == 0x00;
}

}  // namespace

int H264EmulationPreventionByteSkippingBitDecoder::ReadBitOrReturnNegative1(const uint8_t* data, size_t* bitPosition,
                                                                            size_t bitLimit) const {
    size_t position = *bitPosition;
    if (position % 8 == 0 && position < bitLimit && IsEmulationPreventionByte(data, position / 8)) {
        position += 8;
    }
    if (position >= bitLimit) {
        return -1;
    }
    const int bit = (data[position / 8] >> (7 - position % 8)) & 1;
    *bitPosition = position + 1;
    return bit;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
