#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformation.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes the control information of one transport-layer feedback format at an offset of a view the
// caller sized; returns the bytes written, 0 for control information of another format.
class IRtcpTransportLayerFeedbackControlInformationWriter {
public:
    virtual ~IRtcpTransportLayerFeedbackControlInformationWriter() = default;
    virtual size_t AddToBuffer(const IRtcpTransportLayerFeedbackControlInformation& fci,
                               const memory::Buffer2View<uint8_t*>& view, size_t offset) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
