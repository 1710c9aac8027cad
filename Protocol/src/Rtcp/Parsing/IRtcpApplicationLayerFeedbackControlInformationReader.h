#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Rtcp/Parsing/IRtcpApplicationLayerFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketHeader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads one application-layer feedback message, chosen by its content.
class IRtcpApplicationLayerFeedbackControlInformationReader : public system::IPrintable {
public:
    // Whether the bytes are of this reader's message.
    virtual bool ShouldBeParseableByThisReader(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                                               const memory::Buffer2View<const uint8_t*>& view) const = 0;
    virtual bool TryRead(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                         const memory::Buffer2View<const uint8_t*>& view,
                         std::shared_ptr<const IRtcpApplicationLayerFeedbackControlInformation>* fci) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
