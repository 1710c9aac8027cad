/*
 * Forwards both forms of the XOR interface to the static functions of MathUtilities, which do the
 * length and overlap checks.
 */
#include "Math/DefaultXorCalculator.h"

#include "Common/Math/MathUtilities.h"
#include "Common/Memory/Buffer2View.h"

namespace tavrin {
namespace math {

// The interface takes the destination length before the pointer, MathUtilities after it, so the
// last two arguments change places here.
void DefaultXorCalculator::Xor(const memory::Buffer2View<const uint8_t*>& first, const uint8_t* second,
                               size_t secondLength, size_t destinationLength, uint8_t* destination) const {
    MathUtilities::Xor(first, second, secondLength, destination, destinationLength);
}

// Operands of different length are lined up at their last bytes.
void DefaultXorCalculator::Xor(const void* first, size_t firstLength, const void* second, size_t secondLength,
                               size_t destinationLength, void* destination) const {
    MathUtilities::Xor(static_cast<const uint8_t*>(first), firstLength, static_cast<const uint8_t*>(second),
                       secondLength, static_cast<uint8_t*>(destination), destinationLength);
}

}  // namespace math
}  // namespace tavrin
