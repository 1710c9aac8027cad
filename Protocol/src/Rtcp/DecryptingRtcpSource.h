#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Rtcp/RtcpPayloadFilter.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPayloadCryptographer.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Receive side, after the tag check: decrypts an SRTCP payload whose index word has E = 1, at that
// word's index, strips the trailer and marks it RTCP. With E = 0 the portion is taken as it is.
class DecryptingRtcpSource final : public RtcpPayloadFilter {
public:
    DecryptingRtcpSource(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                         std::shared_ptr<rtp::RtpPayloadCryptographer> cryptographer,
                         std::shared_ptr<rtp::RtpKeychain> keychain);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<rtp::RtpPayloadCryptographer> cryptographer_;
    const std::shared_ptr<rtp::RtpKeychain> keychain_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
