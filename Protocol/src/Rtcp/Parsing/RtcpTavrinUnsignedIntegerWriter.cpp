/*
 * Writes an unsigned integer in big-endian order, mirroring the reader. The constructor derives
 * the width from the type; AddToBuffer checks the value's class and passes the number to
 * PutBigEndian.
 */
#include "Rtcp/Parsing/RtcpTavrinUnsignedIntegerWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinUnsignedInteger.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

void PutBigEndian(const memory::Buffer2View<uint8_t*>& view, size_t offset, uint64_t number, size_t width) {
    uint8_t bytes[8];
    for (size_t index = 0; index < width; ++index) {
        // The multiplication binds tighter than the shift. With width 2 and number 258, index 0
        // shifts by 8 and stores 1, and index 1 shifts by 0 and stores 2.
        bytes[index] = static_cast<uint8_t>(number >> 8 * (width - 1 - index));
    }
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, bytes, width);
}

}  // namespace

RtcpTavrinUnsignedIntegerWriter::RtcpTavrinUnsignedIntegerWriter(RtcpTavrinValueType type)
    : width_(RtcpTavrinUnsignedInteger::GetStaticSizeFromType(type)) {}

size_t RtcpTavrinUnsignedIntegerWriter::AddToBuffer(const IRtcpTavrinValue& value,
                                                    const memory::Buffer2View<uint8_t*>& view, size_t offset) const {
    const auto* typed = dynamic_cast<const RtcpTavrinUnsignedInteger*>(&value);
    if (typed == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast to std::shared_ptr<RtcpTavrinUnsignedInteger> failed.");
        return 0;
    }
    PutBigEndian(view, offset, static_cast<uint64_t>(typed->GetValue()), width_);
    // The width belongs to this writer and not to the value, so a UInt32 writer takes 4 bytes even
    // for the number 1.
    return width_;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
