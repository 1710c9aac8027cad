/*
 * Declares a stateless implementation of the XOR interface.
 */
#pragma once

#include "Common/Math/IXorCalculator.h"

namespace tavrin {
namespace math {

// The calculator over MathUtilities::Xor.
class DefaultXorCalculator : public IXorCalculator {
public:
    // The view must not be longer than second or destination; bytes are paired from the front.
    void Xor(const memory::Buffer2View<const uint8_t*>& first, const uint8_t* second, size_t secondLength,
             size_t destinationLength, uint8_t* destination) const override;

    // Lengths may differ; bytes are paired from the back.
    void Xor(const void* first, size_t firstLength, const void* second, size_t secondLength, size_t destinationLength,
             void* destination) const override;
};

}  // namespace math
}  // namespace tavrin
