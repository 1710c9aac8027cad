#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Rtcp/RtcpPayloadFilter.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPayloadCryptographer.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Send side: encrypts the potentially encrypted portion of an RTCP payload at the index its
// sequence number carries (RFC 3711 section 4.1.1) and marks it SRTCP, footer dropped. The index
// must stay within 31 bits and rise strictly: a reused index would reuse key stream, so such a
// payload is dropped.
class EncryptingRtcpDestination final : public RtcpPayloadFilter {
public:
    EncryptingRtcpDestination(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                              std::shared_ptr<rtp::RtpPayloadCryptographer> cryptographer,
                              std::shared_ptr<rtp::RtpKeychain> keychain);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<rtp::RtpPayloadCryptographer> cryptographer_;
    const std::shared_ptr<rtp::RtpKeychain> keychain_;
    bool hasEncrypted_ = false;
    uint64_t lastIndex_ = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
