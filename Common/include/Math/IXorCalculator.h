#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace memory {
template <typename T>
class Buffer2View;
}  // namespace memory

namespace math {

// XOR of two operands into a destination, aligned at their last byte (see MathUtilities::Xor).
class IXorCalculator {
public:
    virtual ~IXorCalculator() = default;

    virtual void Xor(const memory::Buffer2View<const uint8_t*>& first, const uint8_t* second, size_t secondLength,
                     size_t destinationLength, uint8_t* destination) const = 0;

    virtual void Xor(const void* first, size_t firstLength, const void* second, size_t secondLength,
                     size_t destinationLength, void* destination) const = 0;
};

}  // namespace math
}  // namespace tavrin
