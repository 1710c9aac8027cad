#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformation.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes the control information of one payload-specific feedback format at an offset of a view the
// caller sized; returns the bytes written, 0 for control information of another format.
class IRtcpPayloadSpecificFeedbackControlInformationWriter {
public:
    virtual ~IRtcpPayloadSpecificFeedbackControlInformationWriter() = default;
    virtual size_t AddToBuffer(const IRtcpPayloadSpecificFeedbackControlInformation& fci,
                               const memory::Buffer2View<uint8_t*>& view, size_t offset) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
