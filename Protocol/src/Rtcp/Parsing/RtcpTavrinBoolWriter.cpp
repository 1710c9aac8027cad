#include "Rtcp/Parsing/RtcpTavrinBoolWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinBool.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpTavrinBoolWriter::AddToBuffer(const IRtcpTavrinValue& value, const memory::Buffer2View<uint8_t*>& view,
                                         size_t offset) const {
    const auto* typed = dynamic_cast<const RtcpTavrinBool*>(&value);
    if (typed == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast to std::shared_ptr<RtcpTavrinBool> failed.");
        return 0;
    }
    const uint8_t byte = typed->GetValue() ? 1 : 0;
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, &byte, 1);
    return 1;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
