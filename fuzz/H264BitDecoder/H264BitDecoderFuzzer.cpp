// H.264 NAL units come from remote peers and MPEG-TS sources: reading their bits must stay inside the
// buffer, never yield more bits than the unit holds, and agree bit by bit with reading the unit after
// its emulation-prevention bytes have been taken out.
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> unescaped;
    for (size_t i = 0; i < size; ++i) {
        if (!(i >= 2 && data[i] == 0x03 && data[i - 1] == 0x00 && data[i - 2] == 0x00)) {
            unescaped.push_back(data[i]);
        }
    }
    // A copy, so that reading one byte past the end is caught by the sanitizer.
    const std::vector<uint8_t> escaped(data, data + size);
    const tavrin::media::video::H264EmulationPreventionByteSkippingBitDecoder decoder;
    size_t position = 0;
    size_t count = 0;
    for (int bit; (bit = decoder.ReadBitOrReturnNegative1(escaped.data(), &position, size * 8)) >= 0; ++count) {
        if (count >= unescaped.size() * 8 || bit != ((unescaped[count / 8] >> (7 - count % 8)) & 1) ||
            position > size * 8) {
            std::abort();
        }
    }
    if (count != unescaped.size() * 8) {
        std::abort();
    }
    return 0;
}
