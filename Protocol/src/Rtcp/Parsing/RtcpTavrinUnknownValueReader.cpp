/*
 * Reads a value whose type has no reader of its own by copying its bytes uninterpreted. The length
 * given by the caller is the only guide to where the value ends.
 */
#include "Rtcp/Parsing/RtcpTavrinUnknownValueReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinUnknownValue.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpTavrinUnknownValueReader::TryRead(uint8_t valueLength, const memory::Buffer2View<const uint8_t*>& bytes,
                                           std::shared_ptr<IRtcpTavrinValue>* value) const {
    // More bytes than needed are fine: with valueLength 5, a view of 8 bytes yields the first 5,
    // while a view of 3 is refused and value stays untouched.
    if (bytes.GetSize() < valueLength) {
        TAVRIN_DROP_DETAIL() << "A key-type-value block's value of type ["
                             << "unknown"
                             << "] needs [" << unsigned{valueLength} << "] bytes, but [" << bytes.GetSize()
                             << "] remain";
        return false;
    }
    // The value owns this copy, so it does not depend on the packet buffer.
    std::vector<uint8_t> copied(valueLength);
    memory::Buffer2ViewAccessor::ReadBytes(bytes, copied.data(), 0, valueLength);
    *value = std::make_shared<RtcpTavrinUnknownValue>(std::move(copied));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
