/*
 * Holds the x-rtx-max-outstanding-requests number as an unsigned long, whose width depends on the
 * platform: 32 bits on Windows, 64 on 64-bit Linux.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The largest number of pending retransmission requests: x-rtx-max-outstanding-requests.
class SdpXRtxMaxOutstandingRequestsAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXRtxMaxOutstandingRequestsAttributeValue, unsigned long,
                                                SdpAttributeValueType::kXRtxMaxOutstandingRequests, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    // A content of 8 prints as SdpXRtxMaxOutstandingRequestsAttributeValue[Value=8], a form for
    // people and not the SDP line.
    void Print(std::ostream* stream) const override {
        *stream << "SdpXRtxMaxOutstandingRequestsAttributeValue[Value=" << Content() << "]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
