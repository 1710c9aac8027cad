#include "Rtcp/Parsing/RtcpTavrinStringWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinString.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpTavrinStringWriter::AddToBuffer(const IRtcpTavrinValue& value, const memory::Buffer2View<uint8_t*>& view,
                                           size_t offset) const {
    const auto* typed = dynamic_cast<const RtcpTavrinString*>(&value);
    if (typed == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast to std::shared_ptr<RtcpTavrinString> failed.");
        return 0;
    }
    const std::string& text = typed->GetValue();
    if (!text.empty()) {
        memory::Buffer2ViewAccessor::WriteBytes(view, offset, reinterpret_cast<const uint8_t*>(text.data()),
                                                text.size());
    }
    return text.size();
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
