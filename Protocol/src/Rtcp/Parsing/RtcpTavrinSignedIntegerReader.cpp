#include "Rtcp/Parsing/RtcpTavrinSignedIntegerReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinSignedInteger.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

uint64_t BigEndian(const memory::Buffer2View<const uint8_t*>& bytes, size_t width) {
    uint8_t read[8];
    memory::Buffer2ViewAccessor::ReadBytes(bytes, read, 0, width);
    uint64_t number = 0;
    for (size_t index = 0; index < width; ++index) {
        number = number << 8 | read[index];
    }
    return number;
}

int64_t SignExtended(uint64_t number, size_t width) {
    const unsigned shift = static_cast<unsigned>(64 - 8 * width);
    return static_cast<int64_t>(number << shift) >> shift;
}

}  // namespace

RtcpTavrinSignedIntegerReader::RtcpTavrinSignedIntegerReader(RtcpTavrinValueType type)
    : type_(type), width_(RtcpTavrinSignedInteger::GetStaticSizeFromType(type)) {}

bool RtcpTavrinSignedIntegerReader::TryRead(uint8_t, const memory::Buffer2View<const uint8_t*>& bytes,
                                            std::shared_ptr<IRtcpTavrinValue>* value) const {
    if (bytes.GetSize() < width_) {
        TAVRIN_DROP_DETAIL() << "A key-type-value block's value of type [" << type_ << "] needs [" << unsigned{width_}
                             << "] bytes, but [" << bytes.GetSize() << "] remain";
        return false;
    }
    const size_t width = width_;
    const uint64_t number = BigEndian(bytes, width);
    *value = std::make_shared<RtcpTavrinSignedInteger>(SignExtended(number, width), type_);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
