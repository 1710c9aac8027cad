/*
 * XORs two byte ranges into a destination that may be one of the sources. The pointer form lines
 * its operands up at their last bytes and walks backwards, while the view form lines them up at
 * the front and hands each fragment to the pointer form with three equal lengths. Both check
 * overlaps before they write, because a source byte overwritten too early would corrupt a later
 * result.
 */
#include "Common/Math/MathUtilities.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace math {
namespace {

// True when the ranges intersect but do not end on the same byte, the one overlap that a walk from
// the last byte towards the first cannot survive.
bool HasInvalidOverlap(const uint8_t* source, size_t sourceLength, const uint8_t* destination,
                       size_t destinationLength) {
    // An empty range shares no byte with anything, whatever its pointer is.
    if (sourceLength == 0 || destinationLength == 0) {
        return false;
    }
    // Compared as integers, because ordering pointers into unrelated arrays is unspecified.
    const auto sourceBegin = reinterpret_cast<uintptr_t>(source);
    const auto destinationBegin = reinterpret_cast<uintptr_t>(destination);
    const uintptr_t sourceEnd = sourceBegin + sourceLength;
    const uintptr_t destinationEnd = destinationBegin + destinationLength;
    const bool intersect = sourceBegin < destinationEnd && destinationBegin < sourceEnd;
    // Source 100 to 104 and destination 102 to 104 end together and pass: each byte is read just
    // before it is overwritten. Source 98 to 102 with destination 100 to 104 fails, since writing
    // 101 would destroy a byte still to be read.
    return intersect && sourceEnd != destinationEnd;
}

// True when the ranges intersect without being the same bytes.
bool OverlapsOtherThanInPlace(const uint8_t* source, const uint8_t* destination, size_t length) {
    if (length == 0 || source == destination) {
        return false;
    }
    const auto sourceBegin = reinterpret_cast<uintptr_t>(source);
    const auto destinationBegin = reinterpret_cast<uintptr_t>(destination);
    return sourceBegin < destinationBegin + length && destinationBegin < sourceBegin + length;
}

// Ranges that only touch, one ending where the other begins, do not intersect.
bool IntersectsRange(const uint8_t* fragment, size_t fragmentLength, const uint8_t* range, size_t rangeLength) {
    const auto fragmentBegin = reinterpret_cast<uintptr_t>(fragment);
    const auto rangeBegin = reinterpret_cast<uintptr_t>(range);
    return fragmentLength > 0 && rangeLength > 0 && fragmentBegin < rangeBegin + rangeLength &&
           rangeBegin < fragmentBegin + fragmentLength;
}

}  // namespace

// With first {01 02 03}, second {10} and a destination of three bytes, the result is {01 02 13}. A
// shorter destination loses the leading bytes of the result; a longer one keeps its own leading
// bytes unchanged.
void MathUtilities::Xor(const uint8_t* first, size_t firstLength, const uint8_t* second, size_t secondLength,
                        uint8_t* destination, size_t destinationLength) {
    TAVRIN_CHECK(!HasInvalidOverlap(first, firstLength, destination, destinationLength),
                 "Source buffer 1 has invalid overlap with destination Buffer");
    TAVRIN_CHECK(!HasInvalidOverlap(second, secondLength, destination, destinationLength),
                 "Source buffer 2 has invalid overlap with destination Buffer");

    if (firstLength == secondLength && secondLength == destinationLength) {
        // The test runs before the decrement, so the body sees length - 1 down to 0 and a zero
        // length does nothing.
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
    // The loop above stopped because something ran out, so at most one of the two copies below has
    // work: the rest of the longer source passes through as if XORed with zero.
    while (firstLeft > 0 && destinationLeft > 0) {
        destination[--destinationLeft] = first[--firstLeft];
    }
    while (secondLeft > 0 && destinationLeft > 0) {
        destination[--destinationLeft] = second[--secondLeft];
    }
}

// Only the first length bytes of second and destination take part; what lies beyond them is
// neither read nor written.
void MathUtilities::Xor(const memory::Buffer2View<const uint8_t*>& first, const uint8_t* second, size_t secondLength,
                        uint8_t* destination, size_t destinationLength) {
    const size_t length = first.GetSize();
    TAVRIN_CHECK(length <= secondLength, "buffer size [" << length
                                                         << "] is greater than the length of the second operand ["
                                                         << secondLength << "]");
    TAVRIN_CHECK(length <= destinationLength,
                 "buffer size [" << length << "] is greater than the length of the destination operand ["
                                 << destinationLength << "]");
    // The loops below read a fragment before they ask for a next one, so they need a view with at
    // least one.
    if (length == 0) {
        return;
    }
    // Every overlap is checked before the first byte is written: a fragment written early must not
    // be the source of a later one.
    TAVRIN_CHECK(!OverlapsOtherThanInPlace(second, destination, length),
                 "Source buffer 2 has invalid overlap with destination Buffer");
    size_t offset = 0;
    for (auto iterator = first.GetFragmentIterator();;) {
        const auto fragment = iterator.GetFragmentInfo();
        // A fragment may lie in the destination only at the very place its own result goes to.
        TAVRIN_CHECK(!IntersectsRange(fragment.data, fragment.size, destination, length) ||
                         fragment.data == destination + offset,
                     "Source buffer 1 has invalid overlap with destination Buffer");
        offset += fragment.size;
        if (!iterator.HasNext()) {
            break;
        }
        iterator = iterator.GetNext();
    }
    // Fragments adding up to more would write past the checked range, fewer would leave its end
    // unwritten.
    TAVRIN_CHECK(offset == length, "view of [" << length << "] bytes yielded [" << offset << "]");

    offset = 0;
    for (auto iterator = first.GetFragmentIterator();;) {
        const auto fragment = iterator.GetFragmentInfo();
        // Fragments of 3 and 5 bytes give calls at offsets 0 and 3. Equal lengths take the short
        // path of the pointer form.
        Xor(fragment.data, fragment.size, second + offset, fragment.size, destination + offset, fragment.size);
        offset += fragment.size;
        if (!iterator.HasNext()) {
            break;
        }
        iterator = iterator.GetNext();
    }
}

}  // namespace math
}  // namespace tavrin
