#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace memory {
template <typename T>
class Buffer2View;
}  // namespace memory

namespace math {

class MathUtilities {
public:
    // destination = first XOR second, the three aligned at their last byte like big-endian numbers:
    // bytes present in only one operand are copied, destination bytes beyond both stay untouched,
    // operand bytes that do not fit are ignored. An operand may share storage with the destination
    // only when both end on the same byte (in-place XOR); any other overlap is refused through a
    // failed check (TavrinException) before anything is written.
    static void Xor(const uint8_t* first, size_t firstLength, const uint8_t* second, size_t secondLength,
                    uint8_t* destination, size_t destinationLength);

    // destination[n] = first[n] XOR second[n] for every byte n of the view; the rest of the
    // destination stays untouched. A second operand or destination shorter than the view, or an
    // operand that overlaps the written bytes other than in place, is refused through a failed check
    // (TavrinException) before anything is written.
    static void Xor(const memory::Buffer2View<const uint8_t*>& first, const uint8_t* second, size_t secondLength,
                    uint8_t* destination, size_t destinationLength);
};

}  // namespace math
}  // namespace tavrin
