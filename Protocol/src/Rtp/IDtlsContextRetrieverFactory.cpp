/*
 * Chooses where a stream's SRTP keys come from by looking at its SDP media sections. Unprotected
 * media gets a null retriever, sections with a crypto line get a retriever over that key, and
 * protected media without one gets a retriever over the DTLS context manager. Protection is
 * settled first, so crypto lines are not even looked at when the media is unprotected.
 */
#include "Protocol/Rtp/IDtlsContextRetrieverFactory.h"

#include "Common/System/Checks.h"
#include "Crypto/SrtpProfileTypeConverter.h"
#include "Protocol/Dtls/SdpDtlsMediaDescription.h"
#include "Protocol/Rtp/DtlsContextRetrieverFromManagers.h"
#include "Protocol/Rtp/DtlsContextRetrieverFromSdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Rtp/NullDtlsContextRetriever.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

bool IsProtected(const sdp::SdpMedia& media) {
    return dtls::SdpDtlsMediaDescription::UsesSecureRtpProfile(media);
}

}  // namespace

// The codec is dereferenced only when a key from the SDP is used; the other outcomes do not touch
// it.
IDtlsContextRetrieverFactory::IDtlsContextRetrieverFactory(std::shared_ptr<tavrin::crypto::IBase64Codec> base64Codec)
    : base64Codec_(std::move(base64Codec)) {}

// Wraps the one section in a vector, so that single and multiple sections follow the same rules.
std::shared_ptr<protocol::crypto::IDtlsContextRetriever> IDtlsContextRetrieverFactory::CreateDtlsContextRetriever(
    const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<sdp::SdpMedia>& sdpMedia) const {
    return CreateDtlsContextRetriever(dtlsContextManager, std::vector<std::shared_ptr<sdp::SdpMedia>>{sdpMedia});
}

// The section pointers must not be null, since each is dereferenced for the protection test.
std::shared_ptr<protocol::crypto::IDtlsContextRetriever> IDtlsContextRetrieverFactory::CreateDtlsContextRetriever(
    const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
    const std::vector<std::shared_ptr<sdp::SdpMedia>>& sdpMedias) const {
    // Without sections there is nothing to judge protection by, so this is reported and answered
    // like unprotected media.
    if (sdpMedias.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to create dtls context retriever with no SDPs");
        return std::make_shared<NullDtlsContextRetriever>();
    }

    bool encryptionEnabled = false;
    for (uint32_t count = 0; count < sdpMedias.size(); ++count) {
        const bool newEncryptionEnabled = IsProtected(*sdpMedias[count]);
        // All sections are expected to agree on protection. The first has nothing to be compared
        // with, and the value of the last one is what decides below.
        TAVRIN_DEBUG_ASSERT(count == 0 || newEncryptionEnabled == encryptionEnabled,
                            "The count [" << count << "] should be zero or the newEncryptionEnabled ["
                                          << newEncryptionEnabled << "] should equal the encryptionEnabled ["
                                          << encryptionEnabled << "].");
        encryptionEnabled = newEncryptionEnabled;
    }
    if (!encryptionEnabled) {
        return std::make_shared<NullDtlsContextRetriever>();
    }

    // A later section's a=crypto line overrides an earlier one's.
    std::optional<std::string> keyAndSalt;
    std::optional<sdp::SdpSrtpProfileType> cryptoSuite;
    for (uint32_t count = 0; count < sdpMedias.size(); ++count) {
        std::string sectionKeyAndSalt;
        // Only a starting value for the output argument; it is used only if the call below
        // succeeds and reports a suite.
        sdp::SdpSrtpProfileType sectionSuite = sdp::SdpSrtpProfileType::kAesCm128HmacSha1_80;
        // A section without crypto info leaves the earlier result alone: for sections with key A,
        // none and key B, A survives the second pass and B replaces it in the third.
        if (!sdp::SdpAccessHelper::TryGetCryptoInfo(sdpMedias[count], &sectionKeyAndSalt, &sectionSuite)) {
            continue;
        }
        TAVRIN_DEBUG_ASSERT(count == 0 || (keyAndSalt && cryptoSuite),
                            "The count [" << count << "] should be zero or the initialization state of keyAndSalt ["
                                          << keyAndSalt.has_value() << "] and cryptoSuite [" << cryptoSuite.has_value()
                                          << "]should be true.");
        keyAndSalt = std::move(sectionKeyAndSalt);
        cryptoSuite = sectionSuite;
    }
    // Testing the key alone is enough, because key and suite are set together above. That also
    // makes the dereference of cryptoSuite below valid.
    if (!keyAndSalt) {
        return std::make_shared<DtlsContextRetrieverFromManagers>(dtlsContextManager);
    }
    std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile;
    // A suite that has no matching SRTP profile fails this check, as no retriever can be made
    // without a profile.
    TAVRIN_CHECK(protocol::crypto::SrtpProfileTypeConverter::TrySdpProfileToSrtpProfile(*cryptoSuite, &profile),
                 "An unexcepted SdpSrtpProfileType appeared [" << *cryptoSuite << "]");
    return std::make_shared<DtlsContextRetrieverFromSdp>(std::move(profile), *keyAndSalt, *base64Codec_);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
