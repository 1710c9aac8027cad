#include "Rtcp/Parsing/RtcpTavrinDecimalWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinDecimal.h"

#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

void PutBigEndian(const memory::Buffer2View<uint8_t*>& view, size_t offset, uint64_t number, size_t width) {
    uint8_t bytes[8];
    for (size_t index = 0; index < width; ++index) {
        bytes[index] = static_cast<uint8_t>(number >> 8 * (width - 1 - index));
    }
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, bytes, width);
}

}  // namespace

RtcpTavrinDecimalWriter::RtcpTavrinDecimalWriter(RtcpTavrinValueType type)
    : type_(type), width_(RtcpTavrinDecimal::GetStaticSizeFromType(type)) {}

size_t RtcpTavrinDecimalWriter::AddToBuffer(const IRtcpTavrinValue& value, const memory::Buffer2View<uint8_t*>& view,
                                            size_t offset) const {
    const auto* typed = dynamic_cast<const RtcpTavrinDecimal*>(&value);
    if (typed == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast to std::shared_ptr<RtcpTavrinDecimal> failed.");
        return 0;
    }
    uint64_t bits = typed->GetBits();
    if (typed->GetType() != type_) {
        if (type_ == RtcpTavrinValueType::Float) {
            const auto narrow = static_cast<float>(typed->GetValue());
            uint32_t pattern;
            std::memcpy(&pattern, &narrow, sizeof(pattern));
            bits = pattern;
        } else {
            const double wide = typed->GetValue();
            std::memcpy(&bits, &wide, sizeof(bits));
        }
    }
    PutBigEndian(view, offset, bits, width_);
    return width_;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
