#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Rtcp/Parsing/RtcpAuthenticationTag.h"
#include "Protocol/Rtcp/Parsing/RtcpHeader.h"
#include "Protocol/Rtcp/Parsing/RtcpIndex.h"
#include "Protocol/Rtcp/Parsing/RtcpMki.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One compound RTCP message, in the clear or still encrypted, and the portions SRTCP sees in it
// (RFC 3711 section 3.4): 8 bytes in the clear, the potentially encrypted rest of the packets, the
// index word (authenticated), then MKI and tag (neither).
class IRtcpMessage : public system::IPrintable {
public:
    virtual RtcpHeader GetHeader() const = 0;
    virtual RtcpSenderSsrc GetSenderSsrc() const = 0;
    virtual RtcpPayloadType GetMessageType() const = 0;
    // Empty when the message has none.
    virtual std::shared_ptr<RtcpIndex> GetIndex() const = 0;
    virtual bool TryGetMki(std::shared_ptr<RtcpMki>* mki) const = 0;
    virtual bool TryGetAuthenticationTag(std::shared_ptr<RtcpAuthenticationTag>* tag) const = 0;
    virtual uint64_t GetTotalLength() const = 0;
    virtual uint64_t GetLengthBeforePotentiallyEncryptedPortion() const = 0;
    virtual uint64_t GetLengthOfPotentiallyEncryptedPortion() const = 0;
    virtual uint64_t GetAuthenticatedLengthAfterPotentiallyEncryptedPortion() const = 0;
    virtual uint64_t GetUnauthenticatedLengthAfterPotentiallyEncryptedPortion() const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
