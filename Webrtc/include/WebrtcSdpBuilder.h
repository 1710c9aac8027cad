#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/SocketId.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpDefaultBuilder.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpEncryptionType.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpMediaDefaultBuilder.h"
#include "Protocol/Sdp/SdpMediaLineProtocolType.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Stun/StunPasswordManagersBySocketId.h"
#include "Protocol/Stun/StunUsernameGenerator.h"
#include "Webrtc/MediaSectionAttributes.h"
#include "Webrtc/RtcOfferOptions.h"
#include "Webrtc/SdpToolName.h"

#include <boost/optional.hpp>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

// Writes a peer connection's local description: an offer, or with a remote offer set, the answer
// to it. Serves one offer or answer; used by one thread.
class WebrtcSdpBuilder {
public:
    using SdpDefaultBuilderFactory = generic::IFactory<protocol::sdp::SdpDefaultBuilder, meta::TypeList<>>;
    using SdpMediaDefaultBuilderFactory = generic::IFactory<protocol::sdp::SdpMediaDefaultBuilder, meta::TypeList<>>;

    static constexpr std::size_t kIcePasswordLength = 32;
    static constexpr std::size_t kCryptoKeyLength = 40;
    static constexpr std::size_t kCnameLength = 16;

    // The random generators draw from the cryptographic generator. localAddresses must not be empty: the
    // first is the connection address of every section, and each gives it a host candidate.
    WebrtcSdpBuilder(const std::shared_ptr<const SdpToolName>& toolName,
                     const std::shared_ptr<const protocol::sdp::SdpDefaults>& sdpDefaults,
                     const std::shared_ptr<const SdpDefaultBuilderFactory>& sdpDefaultBuilderFactory,
                     const std::shared_ptr<const SdpMediaDefaultBuilderFactory>& sdpMediaDefaultBuilderFactory,
                     const std::shared_ptr<const protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
                     const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>& sdpMediaBuilderFactory,
                     const std::shared_ptr<const protocol::stun::StunUsernameGenerator>& usernameGenerator,
                     const std::shared_ptr<const random::AlphaNumericRandomStringGenerator>& passwordGenerator,
                     const std::shared_ptr<const random::AlphaNumericRandomStringGenerator>& cryptoGenerator,
                     const std::shared_ptr<const protocol::sdp::SsrcGenerator>& ssrcGenerator,
                     const std::shared_ptr<const random::AlphaNumericRandomStringGenerator>& cnameGenerator,
                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                     const std::vector<std::shared_ptr<network::IpAddress>>& localAddresses,
                     bool forceReliableTransport, const std::shared_ptr<logging::Logger>& logger);

    void SetOptions(const std::shared_ptr<RtcOfferOptions>& options) { options_ = options; }
    void SetOfferSdp(const std::shared_ptr<protocol::sdp::Sdp>& offerSdp) { offerSdp_ = offerSdp; }
    void SetEncryptionType(protocol::sdp::SdpEncryptionType type) { encryptionType_ = type; }
    void SetTimeSeriesBuilderFactory(const std::shared_ptr<statistics::TimeSeriesBuilderFactory>& factory) {
        timeSeriesBuilderFactory_ = factory;
    }
    void SetFingerprintString(const std::string& fingerprint) { fingerprintString_ = fingerprint; }
    void SetSocketId(const network::SocketId& socketId) { socketId_ = socketId; }
    void SetStunPasswordManagersBySocketId(
        const std::shared_ptr<protocol::stun::StunPasswordManagersBySocketId>& managers) {
        stunPasswordManagersBySocketId_ = managers;
    }
    void AddLocalStreamSdpMedia(const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
        localStreamSdpMedias_.push_back(media);
    }

    // Throws TavrinException on a missing setting; false when there is no section to write.
    bool TryGenerateSdp(std::shared_ptr<protocol::sdp::SdpBuilder>* sdpBuilder);

    // A description of the one section: the session-level lines of the section's own description,
    // which must still exist (TavrinException otherwise), and the section at index 0.
    std::shared_ptr<protocol::sdp::SdpBuilder> CreateSdpFromMedia(
        const std::shared_ptr<protocol::sdp::SdpMedia>& media) const;

    // The encryption and m= protocol of a section; an answer repeats the offer's protocol when it
    // encrypts.
    void DetermineEncryption(const boost::optional<std::shared_ptr<protocol::sdp::SdpMedia>>& offerSdpMedia,
                             protocol::sdp::SdpEncryptionType* encryptionType,
                             protocol::sdp::SdpMediaLineProtocolType* protocol) const;

    // Our own offers: the known extensions with their fixed ids.
    void AddExtensions(const std::shared_ptr<protocol::sdp::SdpMedia>& media,
                       const std::shared_ptr<protocol::sdp::SdpMediaDefaultBuilder>& builder) const;

private:
    std::shared_ptr<protocol::sdp::SdpMediaDefaultBuilder> CreateMediaBuilder(const MediaSectionAttributes& section,
                                                                              std::size_t index, bool isRepeat,
                                                                              const std::string& cryptoKey) const;
    std::shared_ptr<protocol::sdp::SdpMediaBuilder> CreateRejectedMedia(const MediaSectionAttributes& section,
                                                                        std::size_t index) const;
    std::shared_ptr<protocol::sdp::SdpDefaultBuilder> CreateSdpDefaultBuilder(
        const std::list<MediaSectionAttributes>& sections,
        const std::vector<std::shared_ptr<protocol::sdp::SdpMediaDefaultBuilder>>& builders) const;
    std::string GenerateUsername() const;

    const std::shared_ptr<const SdpToolName> toolName_;
    const std::shared_ptr<const protocol::sdp::SdpDefaults> sdpDefaults_;
    const std::shared_ptr<const SdpDefaultBuilderFactory> sdpDefaultBuilderFactory_;
    const std::shared_ptr<const SdpMediaDefaultBuilderFactory> sdpMediaDefaultBuilderFactory_;
    const std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory> sdpMediaBuilderFactory_;
    const std::shared_ptr<const protocol::stun::StunUsernameGenerator> usernameGenerator_;
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator> passwordGenerator_;
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator> cryptoGenerator_;
    const std::shared_ptr<const protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::vector<std::shared_ptr<network::IpAddress>> localAddresses_;
    const bool forceReliableTransport_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::string cname_;

    std::shared_ptr<RtcOfferOptions> options_;
    boost::optional<std::shared_ptr<protocol::sdp::Sdp>> offerSdp_;
    boost::optional<protocol::sdp::SdpEncryptionType> encryptionType_;
    std::shared_ptr<statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
    boost::optional<std::string> fingerprintString_;
    boost::optional<network::SocketId> socketId_;
    std::shared_ptr<protocol::stun::StunPasswordManagersBySocketId> stunPasswordManagersBySocketId_;
    std::vector<std::shared_ptr<protocol::sdp::SdpMedia>> localStreamSdpMedias_;
};

}  // namespace webrtc
}  // namespace tavrin
