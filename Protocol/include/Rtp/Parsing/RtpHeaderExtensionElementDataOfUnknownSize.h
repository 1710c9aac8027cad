#pragma once

#include "Protocol/Rtp/Parsing/GenericField.h"
#include "Protocol/Rtp/Parsing/IRtpHeaderExtensionElementData.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementDataOfUnknownSizeSignature.h"
#include "Protocol/Rtp/Parsing/UnknownField.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

constexpr size_t kMaximumUnknownSizeDataLength = 256;

// Data kept as the bytes it was read with; only the first `length` bytes are meaningful. The tag F
// tells the kinds apart.
template <typename F>
class RtpHeaderExtensionElementDataOfUnknownSize final : public IRtpHeaderExtensionElementData,
                                                         RtpHeaderExtensionElementDataOfUnknownSizeSignature {
public:
    std::array<uint8_t, kMaximumUnknownSizeDataLength> bytes{};
    size_t length = 0;

    void Print(std::ostream* stream) const override { *stream << "UnknownSize=" << length; }
    size_t GetLength() const override { return length; }
};

using RtpHeaderExtensionElementDataOfGenericField = RtpHeaderExtensionElementDataOfUnknownSize<GenericField>;
using RtpHeaderExtensionElementDataOfUnknownField = RtpHeaderExtensionElementDataOfUnknownSize<UnknownField>;

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
