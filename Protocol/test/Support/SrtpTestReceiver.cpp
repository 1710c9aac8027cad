/*
 * Takes SRTP packets back to RTP one at a time: the tag is checked first, then the payload is
 * decrypted and joined to the header, which travels in clear. The verifier and this class share
 * one roll-over counter, so the index left there by a successful check picks the session keys and
 * drives the decryption. That state lasts from call to call, so one instance stands for one
 * receiver.
 */
#include "ProtocolTest/SrtpTestReceiver.h"

#include "Common/Logging/Logger.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"

namespace tavrin {
namespace protocol {
namespace test {
namespace {

using ConstView = memory::Buffer2View<const uint8_t*>;
using Label = rtp::RtpKeychain::Label;

}  // namespace

// Members are initialised in the order the header declares them, so bufferFactory_ and
// rolloverCounter_ must stay declared ahead of the members built from them.
SrtpTestReceiver::SrtpTestReceiver(const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& profile,
                                   const std::shared_ptr<const protocol::crypto::SrtpCryptoKey>& key,
                                   uint32_t rolloverCount)
    : bufferFactory_(std::make_shared<memory::BufferFactory>()),
      profile_(profile),
      rolloverCounter_(std::make_shared<rtp::RtpRolloverCounter>(rolloverCount)),
      keychain_(std::make_shared<rtp::RtpKeychain>(
          rtp::RtpKeyDerivationCalculatorFactory(bufferFactory_).CreateRtpKeyDerivationCalculator(profile), profile,
          key, rtp::RtpKeychain::kSupportedRtpKeyLabels, 0,
          std::make_shared<logging::Logger>("SrtpTestReceiver", boost::none, false))),
      cryptographer_(rtp::RtpPayloadCryptographerFactory(bufferFactory_).CreateRtpPayloadCryptographer(profile)),
      verifier_(std::make_shared<rtp::RtpAuthenticationTagVerifier>(
          rolloverCounter_,
          rtp::RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator(),
          bufferFactory_)) {}

bool SrtpTestReceiver::Unprotect(const std::vector<uint8_t>& srtp, std::vector<uint8_t>* rtp) {
    const size_t tagLength = profile_->AuthenticationTagLength;
    // With a 12-byte fixed header and a 10-byte tag, 21 bytes are refused before any header field
    // is read.
    if (srtp.size() < RtpTestPacket::kFixedHeaderLength + tagLength) {
        return false;
    }
    const memory::Buffer2 input = BufferOf(srtp);
    if (!verifier_->AuthenticatePacket(RtpTestPacket::SequenceNumber(srtp), ConstView(input), *keychain_)) {
        return false;
    }
    // Must follow the verification, which sets the index for this packet.
    const uint64_t index = rolloverCounter_->GetPacketIndex();
    const size_t headerLength = RtpTestPacket::HeaderLength(srtp);
    // Header and tag are left out: 182 bytes with a 12-byte header and a 10-byte tag give 160
    // bytes from offset 12.
    const memory::Buffer2 plaintext = cryptographer_->DecryptPacket(
        ConstView(input, headerLength, srtp.size() - headerLength - tagLength),
        rtp::parsing::RtpSsrc(RtpTestPacket::Ssrc(srtp)), index,
        ConstView(keychain_->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, index)),
        ConstView(keychain_->GetCryptoKeyWithSequenceNumber(Label::SrtpSalting, index)));
    rtp->assign(srtp.begin(), srtp.begin() + headerLength);
    const uint8_t* bytes = plaintext.GetFragment(0).GetBytes();
    rtp->insert(rtp->end(), bytes, bytes + plaintext.GetTotalSize());
    return true;
}

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
