/*
 * Writes the stored bytes of an unknown value at the given offset and returns how many there were.
 */
#include "Rtcp/Parsing/RtcpTavrinUnknownValueWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinUnknownValue.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpTavrinUnknownValueWriter::AddToBuffer(const IRtcpTavrinValue& value,
                                                 const memory::Buffer2View<uint8_t*>& view, size_t offset) const {
    const auto* typed = dynamic_cast<const RtcpTavrinUnknownValue*>(&value);
    // If execution continues past the assert, a value of another class leaves the buffer untouched
    // and reports 0 bytes.
    if (typed == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast to std::shared_ptr<RtcpTavrinUnknownValue> failed.");
        return 0;
    }
    const std::vector<uint8_t>& bytes = typed->GetBytes();
    // The data pointer of an empty vector may be null, so an empty value skips the write and also
    // returns 0.
    if (!bytes.empty()) {
        memory::Buffer2ViewAccessor::WriteBytes(view, offset, bytes.data(), bytes.size());
    }
    return bytes.size();
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
