#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Rtp/IRtpAuthenticationTagVerifier.h"
#include "Rtp/RtpAuthenticationTagCalculator.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpRolloverCounter.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The tag check of a received SRTP stream (RFC 3711 section 3.3, steps 1 to 5):
//   1. estimate the packet's ROC from the highest sequence number (RFC 3711 Appendix A);
//   2. compute the tag under that index and compare it with the packet's in constant time;
//   3. only then check the index against the replay list and take it into the counter.
// A packet that fails any step changes nothing and is to be dropped. One tag at a time, on the
// stream's pipeline thread.
class RtpAuthenticationTagVerifier : public IRtpAuthenticationTagVerifier {
public:
    RtpAuthenticationTagVerifier(std::shared_ptr<RtpRolloverCounter> rolloverCounter,
                                 std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator,
                                 std::shared_ptr<const memory::BufferFactory> bufferFactory);

    bool AuthenticateBuffer(const std::shared_ptr<const IRtpHeader>& header,
                            const std::shared_ptr<const memory::IBuffer>& buffer,
                            const std::shared_ptr<RtpKeychain>& keychain) const override;

    // The same over a whole SRTP packet (header, encrypted payload, tag) in a Buffer2.
    bool AuthenticatePacket(uint16_t sequenceNumber, const memory::Buffer2View<const uint8_t*>& packet,
                            RtpKeychain& keychain) const;

    const std::shared_ptr<RtpRolloverCounter>& GetRolloverCounter() const { return rolloverCounter_; }

private:
    const std::shared_ptr<RtpRolloverCounter> rolloverCounter_;
    const std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
