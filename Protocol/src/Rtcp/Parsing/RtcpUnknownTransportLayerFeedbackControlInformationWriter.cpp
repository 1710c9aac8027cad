#include "Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackControlInformationWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackControlInformation.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpUnknownTransportLayerFeedbackControlInformationWriter::AddToBuffer(
    const IRtcpTransportLayerFeedbackControlInformation& fci, const memory::Buffer2View<uint8_t*>& view,
    size_t offset) const {
    const auto* unknown = dynamic_cast<const RtcpUnknownTransportLayerFeedbackControlInformation*>(&fci);
    if (unknown == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<RtcpUnknownTransportLayerFeedbackControlInformation> failed.");
        return 0;
    }
    if (unknown->GetSize() == 0) {
        return 0;
    }
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, memory::Buffer2View<const uint8_t*>(unknown->GetBytes()));
    return unknown->GetSize();
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
