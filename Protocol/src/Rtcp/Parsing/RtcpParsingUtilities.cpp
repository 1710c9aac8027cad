#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"

#include <limits>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

uint16_t RtcpParsingUtilities::CalculateRtcpLengthFieldFromNumBytes(size_t size) {
    TAVRIN_DEBUG_ASSERT(size % 4 == 0, "The size of an rtcp packet [" << size << "] must be a multiple of 4");
    TAVRIN_DEBUG_ASSERT(size >= 4, "The size of an rtcp packet [" << size << "] must be at least 4");
    const size_t words = size / 4;
    if (words == 0) {
        return 0;
    }
    return static_cast<uint16_t>(std::min<size_t>(words - 1, std::numeric_limits<uint16_t>::max()));
}

uint32_t RtcpParsingUtilities::ReadUInt32(const memory::Buffer2View<const uint8_t*>& view, size_t offset) {
    uint8_t bytes[4];
    memory::Buffer2ViewAccessor::ReadBytes(view, bytes, offset, 4);
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

memory::Buffer2 RtcpParsingUtilities::BufferOf(const memory::Buffer2View<const uint8_t*>& view) {
    return view.GetSize() == 0 ? memory::Buffer2() : memory::Buffer2(view);
}

void RtcpParsingUtilities::PrintHex(std::ostream& stream, const memory::Buffer2& buffer) {
    static const char kDigits[] = "0123456789ABCDEF";
    const memory::Buffer2View<const uint8_t*> view(buffer);
    bool first = true;
    for (auto iterator = view.GetFragmentIterator();;) {
        const auto info = iterator.GetFragmentInfo();
        for (size_t index = 0; index < info.size; ++index) {
            if (!first) {
                stream << ' ';
            }
            first = false;
            stream << kDigits[info.data[index] >> 4] << kDigits[info.data[index] & 0x0f];
        }
        if (!iterator.HasNext()) {
            break;
        }
        iterator = iterator.GetNext();
    }
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
