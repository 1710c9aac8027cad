#include "Math/MathUtilities.h"

#include "System/Checks.h"

namespace tavrin {
namespace math {
namespace {

// True when the ranges intersect but do not end on the same byte, the one overlap that a walk from
// the last byte towards the first cannot survive.
bool HasInvalidOverlap(const uint8_t* source, size_t sourceLength, const uint8_t* destination,
                       size_t destinationLength) {
    if (sourceLength == 0 || destinationLength == 0) {
        return false;
    }
    const auto sourceBegin = reinterpret_cast<uintptr_t>(source);
    const auto destinationBegin = reinterpret_cast<uintptr_t>(destination);
    const uintptr_t sourceEnd = sourceBegin + sourceLength;
    const uintptr_t destinationEnd = destinationBegin + destinationLength;
    const bool intersect = sourceBegin < destinationEnd && destinationBegin < sourceEnd;
    return intersect && sourceEnd != destinationEnd;
}

}  // namespace

void MathUtilities::Xor(const uint8_t* first, size_t firstLength, const uint8_t* second, size_t secondLength,
                        uint8_t* destination, size_t destinationLength) {
    TAVRIN_CHECK(!HasInvalidOverlap(first, firstLength, destination, destinationLength),
                 "Source buffer 1 has invalid overlap with destination Buffer");
    TAVRIN_CHECK(!HasInvalidOverlap(second, secondLength, destination, destinationLength),
                 "Source buffer 2 has invalid overlap with destination Buffer");

    if (firstLength == secondLength && secondLength == destinationLength) {
        for (size_t n = destinationLength; n-- > 0;) {
            destination[n] = static_cast<uint8_t>(first[n] ^ second[n]);
        }
        return;
    }
    size_t firstLeft = firstLength;
    size_t secondLeft = secondLength;
    size_t destinationLeft = destinationLength;
    while (firstLeft > 0 && secondLeft > 0 && destinationLeft > 0) {
        destination[--destinationLeft] = static_cast<uint8_t>(first[--firstLeft] ^ second[--secondLeft]);
    }
    while (firstLeft > 0 && destinationLeft > 0) {
        destination[--destinationLeft] = first[--firstLeft];
    }
    while (secondLeft > 0 && destinationLeft > 0) {
        destination[--destinationLeft] = second[--secondLeft];
    }
}

}  // namespace math
}  // namespace tavrin
