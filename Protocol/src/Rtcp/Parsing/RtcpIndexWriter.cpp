/*
 * Writes the index word into a caller's buffer, most significant byte first, whatever the byte
 * order of the host.
 */
#include "Rtcp/Parsing/RtcpIndexWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpIndexWriter::AddToBuffer(const RtcpIndex& index, const memory::Buffer2View<uint8_t*>& view,
                                    size_t offset) const {
    // Testing the offset first keeps the unsigned subtraction from wrapping.
    if (offset > view.GetSize() || view.GetSize() - offset < 4) {
        TAVRIN_DEBUG_ASSERT(
            false, "Buffer size [" << view.GetSize() << "] cannot hold the index at offset [" << offset << "]");
        return 0;
    }
    // For example, the word 0x80000005 is written as the bytes 80 00 00 05.
    const uint8_t bytes[4] = {static_cast<uint8_t>(index.word >> 24), static_cast<uint8_t>(index.word >> 16),
                              static_cast<uint8_t>(index.word >> 8), static_cast<uint8_t>(index.word)};
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, bytes, sizeof(bytes));
    return sizeof(bytes);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
