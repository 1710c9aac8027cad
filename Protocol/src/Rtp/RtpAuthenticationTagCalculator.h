#pragma once

#include "Common/Crypto/IHmacCalculator.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Rtp/RtpRolloverCounter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The SRTP authentication tag of RFC 3711 section 4.2: HMAC-SHA1 under the session authentication
// key over the authenticated portion (header and encrypted payload) followed by the 32-bit ROC,
// big-endian. Writes the full 20 bytes; the stages take the leftmost 10 or 4 and compare them.
// One tag at a time: the HMAC state lives in the calculator between its steps.
class RtpAuthenticationTagCalculator {
public:
    static constexpr size_t kOutputLength = 20;

    RtpAuthenticationTagCalculator(std::shared_ptr<tavrin::crypto::IHmacCalculator> hmacCalculator,
                                   std::shared_ptr<const memory::BufferFactory> bufferFactory);

    // The ROC fed is the counter's plus the offset, modulo 2^32. A key that spans fragments is
    // joined first (keychain keys never do); the portion is fed fragment by fragment, uncopied.
    void CalculateAuthenticationTag(const memory::Buffer2View<const uint8_t*>& authenticatedPortion,
                                    const memory::Buffer2View<const uint8_t*>& key,
                                    const std::shared_ptr<const RtpRolloverCounter>& rolloverCounter, short offset,
                                    uint8_t* output) const;
    // The same with the ROC fed given.
    void CalculateAuthenticationTag(const memory::Buffer2View<const uint8_t*>& authenticatedPortion,
                                    const memory::Buffer2View<const uint8_t*>& key, uint32_t rolloverCount,
                                    uint8_t* output) const;

private:
    const std::shared_ptr<tavrin::crypto::IHmacCalculator> hmacCalculator_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
