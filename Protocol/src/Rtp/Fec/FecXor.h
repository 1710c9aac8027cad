#pragma once

#include "Common/Memory/Buffer2View.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// destination[i] ^= source[i], eight bytes at a time: the one loop that FEC encoding and recovery
// spend their time in. Source and destination never overlap here (the destination is a fresh buffer).
class FecXor {
public:
    static void XorInto(uint8_t* __restrict destination, const uint8_t* __restrict source, size_t size) {
        size_t index = 0;
        for (; index + 8 <= size; index += 8) {
            uint64_t word;
            uint64_t into;
            std::memcpy(&word, source + index, 8);
            std::memcpy(&into, destination + index, 8);
            into ^= word;
            std::memcpy(destination + index, &into, 8);
        }
        for (; index < size; ++index) {
            destination[index] ^= source[index];
        }
    }

    // The first `size` bytes of the view (at most its size) into destination, fragment by fragment.
    static void XorInto(uint8_t* destination, const memory::Buffer2View<const uint8_t*>& source, size_t size) {
        size_t done = 0;
        for (auto iterator = source.GetFragmentIterator(); done < size;) {
            const auto fragment = iterator.GetFragmentInfo();
            const size_t take = std::min<size_t>(fragment.size, size - done);
            XorInto(destination + done, fragment.data, take);
            done += take;
            if (!iterator.HasNext()) {
                break;
            }
            iterator = iterator.GetNext();
        }
    }
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
