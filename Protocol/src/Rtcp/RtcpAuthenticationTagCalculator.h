#pragma once

#include "Common/Crypto/IHmacCalculator.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// HMAC-SHA1 of the SRTCP authenticated portion (RFC 3711 section 4.2): header, sender SSRC,
// potentially encrypted portion and index word. One tag at a time: the HMAC state is a member.
class RtcpAuthenticationTagCalculator {
public:
    static constexpr size_t kOutputLength = 20;

    RtcpAuthenticationTagCalculator(std::shared_ptr<tavrin::crypto::IHmacCalculator> hmacCalculator,
                                    std::shared_ptr<const memory::BufferFactory> bufferFactory);

    // Writes the 20 bytes of HMAC-SHA1(key, data) to tag; the data is fed fragment by fragment.
    void CalculateAuthenticationTag(const memory::Buffer2View<const uint8_t*>& data,
                                    const memory::Buffer2View<const uint8_t*>& key, uint8_t* tag) const;

private:
    const std::shared_ptr<tavrin::crypto::IHmacCalculator> hmacCalculator_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
