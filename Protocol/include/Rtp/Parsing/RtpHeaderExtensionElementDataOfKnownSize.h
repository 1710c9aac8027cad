#pragma once

#include "Protocol/Rtp/Parsing/IRtpHeaderExtensionElementData.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementDataOfKnownSizeSignature.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// N data bytes read as one big-endian unsigned integer; for N = 3 the low 24 bits of a 32-bit value.
template <typename T, size_t N>
class RtpHeaderExtensionElementDataOfKnownSize final : public IRtpHeaderExtensionElementData,
                                                       RtpHeaderExtensionElementDataOfKnownSizeSignature {
    static_assert(std::is_unsigned<T>::value && N >= 1 && N <= sizeof(T), "N bytes must fit T");

public:
    static constexpr size_t kLength = N;
    using ValueType = T;

    T value = 0;

    // The size, not the value.
    void Print(std::ostream* stream) const override { *stream << "KnownSize=" << N; }
    size_t GetLength() const override { return N; }
};

using RtpHeaderExtensionElementData64 = RtpHeaderExtensionElementDataOfKnownSize<uint64_t, 8>;
using RtpHeaderExtensionElementData24 = RtpHeaderExtensionElementDataOfKnownSize<uint32_t, 3>;
using RtpHeaderExtensionElementData8 = RtpHeaderExtensionElementDataOfKnownSize<uint8_t, 1>;

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
