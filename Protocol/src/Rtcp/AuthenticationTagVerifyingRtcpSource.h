#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtcp/Parsing/RtcpEncryptedMessageReader.h"
#include "Rtcp/RtcpAuthenticationTagCalculator.h"
#include "Rtcp/RtcpPayloadFilter.h"
#include "Rtcp/RtcpReplayWindow.h"
#include "Rtp/RtpKeychain.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Receive side: checks the tag of every SRTCP payload (RFC 3711 section 3.4) under the key of the
// index word that the tag covers, compared in constant time, then the index against the replay
// window; only a payload passing both moves the window and goes on. RTCP passes unchecked.
class AuthenticationTagVerifyingRtcpSource final : public RtcpPayloadFilter {
public:
    AuthenticationTagVerifyingRtcpSource(std::shared_ptr<const parsing::RtcpEncryptedMessageReader> reader,
                                         std::shared_ptr<RtcpAuthenticationTagCalculator> calculator,
                                         std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile,
                                         std::shared_ptr<rtp::RtpKeychain> keychain,
                                         std::shared_ptr<const memory::BufferFactory> bufferFactory);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override;

    // The tag of an SRTCP payload; the replay window is not consulted.
    bool AuthenticatePayload(const std::shared_ptr<pipeline::Payload>& payload) const;
    // The tag of a whole packet under the key of its own index word.
    bool AuthenticateBuffer(const memory::Buffer2View<const uint8_t*>& packet) const;
    // The tag under the key of the index the caller gives.
    bool AuthenticateBuffer(const memory::Buffer2View<const uint8_t*>& packet, uint32_t index) const;

private:
    // The index word before the tag; false for a packet shorter than 12 + tag bytes.
    bool TryReadIndexWord(const memory::Buffer2View<const uint8_t*>& packet, uint32_t* word) const;

    const std::shared_ptr<const parsing::RtcpEncryptedMessageReader> reader_;
    const std::shared_ptr<RtcpAuthenticationTagCalculator> calculator_;
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile_;
    const std::shared_ptr<rtp::RtpKeychain> keychain_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    // One replay list per sender SSRC: each sender numbers its SRTCP packets on its own.
    std::unordered_map<uint32_t, RtcpReplayWindow> replayWindows_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
