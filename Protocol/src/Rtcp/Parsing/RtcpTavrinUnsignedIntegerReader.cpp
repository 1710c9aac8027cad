/*
 * Reads a big-endian unsigned integer. The constructor fixes the type and, through it, the width;
 * TryRead checks that this many bytes remain, has BigEndian combine them and stores the number
 * together with its type.
 */
#include "Rtcp/Parsing/RtcpTavrinUnsignedIntegerReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinUnsignedInteger.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

// The width must not exceed the 8 bytes of the local array; the widths from GetStaticSizeFromType
// are 1, 2, 4 or 8.
uint64_t BigEndian(const memory::Buffer2View<const uint8_t*>& bytes, size_t width) {
    uint8_t read[8];
    memory::Buffer2ViewAccessor::ReadBytes(bytes, read, 0, width);
    uint64_t number = 0;
    for (size_t index = 0; index < width; ++index) {
        // Bytes 0x01 0x02 give 1 after the first round, then 1 << 8 | 2 = 258.
        number = number << 8 | read[index];
    }
    return number;
}

}  // namespace

RtcpTavrinUnsignedIntegerReader::RtcpTavrinUnsignedIntegerReader(RtcpTavrinValueType type)
    : type_(type), width_(RtcpTavrinUnsignedInteger::GetStaticSizeFromType(type)) {}

// The length argument is left unnamed because the type alone decides how many bytes are read.
bool RtcpTavrinUnsignedIntegerReader::TryRead(uint8_t, const memory::Buffer2View<const uint8_t*>& bytes,
                                              std::shared_ptr<IRtcpTavrinValue>* value) const {
    if (bytes.GetSize() < width_) {
        TAVRIN_DROP_DETAIL() << "A key-type-value block's value of type [" << type_ << "] needs [" << unsigned{width_}
                             << "] bytes, but [" << bytes.GetSize() << "] remain";
        return false;
    }
    const size_t width = width_;
    const uint64_t number = BigEndian(bytes, width);
    *value = std::make_shared<RtcpTavrinUnsignedInteger>(number, type_);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
