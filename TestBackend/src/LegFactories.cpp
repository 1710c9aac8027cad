/*
 * Builds the chain of SDK object factories that media legs need and hands out the few parts the
 * legs use. The constructor does nearly all the work, and its order matters: the common services
 * come first, then the factories that take them, then the server provider, and last the WebRTC
 * layer, which receives all the others. When a DownloadLoss is given, the common services are set
 * up with drop strategies that route outgoing RTP through it. The accessors afterwards return
 * parts of the finished chain or make small per-connection objects, and the destructor stops the
 * servers.
 */
#include "LegFactories.h"

#include "DownloadLoss.h"

#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Crypto/TlsCertificateAndRsaKeyGenerator.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/CompositeDispatchStrategyBuilder.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IInstrumentedSocketOptionsToDropStrategies.h"
#include "Common/Network/IServer.h"
#include "Common/Network/InstrumentedSocketOptions.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Network/ServerProvider.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/DtlsObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtcpObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/StunObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamTranscoderFactory.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/RtcSocketOptions.h"
#include "Webrtc/RtpDispatchDecoratorStrategy.h"
#include "Webrtc/ThroughputCalculatingSocketDecoratorFactoryFactory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace tavrin {
namespace testbackend {

namespace {

// The legs forward streams as they come: nothing is transcoded.
class NoTranscoders final : public webrtc::IStreamTranscoderFactory {
public:
    // The answer is null whatever the stream and parameters are, so no converted stream ever comes
    // from here.
    std::shared_ptr<webrtc::IStreamOrigin> ConvertStream(
        const std::shared_ptr<webrtc::IStream>&, const protocol::sdp::SdpXMultiBitRateParameters&,
        const std::shared_ptr<protocol::sdp::SdpMedia>&) const override {
        return nullptr;
    }
};

// Outgoing RTP through the download loss; everything else, and every read, untouched.
class DownloadLossStrategies final : public network::IInstrumentedSocketOptionsToDropStrategies {
public:
    // The loss object is shared, not copied: settings changed later through DownloadLoss::Set also
    // reach strategies that were built earlier.
    explicit DownloadLossStrategies(std::shared_ptr<DownloadLoss> loss) : loss_(std::move(loss)) {}

    // Both arguments are ignored, so the rates in the socket options have no influence on what is
    // dropped. Each call builds new composites, but all of them wrap the same loss_, which
    // therefore keeps one set of counts and one chain of drops for all legs together.
    network::DropStrategies ConvertSocketOptionsToDropStrategies(
        const network::InstrumentedSocketOptions&, const std::shared_ptr<logging::Logger>&) const override {
        const network::CompositeDispatchStrategyBuilder none;
        network::CompositeDispatchStrategyBuilder outgoing;
        outgoing.WithStrategy(std::make_shared<webrtc::RtpDispatchDecoratorStrategy>(loss_));
        // Only the second strategy holds the loss. The other three are built from a builder that
        // was given no strategy, and the position in this list decides which traffic is affected,
        // so the order must be kept.
        return {none.Build(), outgoing.Build(), none.Build(), none.Build()};
    }

private:
    const std::shared_ptr<DownloadLoss> loss_;
};

// Makes a new certificate and RSA key on each call. The constructor calls it once and passes the
// result to the common services, so GetIdentity returns the same identity that those services were
// set up with.
std::shared_ptr<const crypto::ITlsCertificateAndRsaKey> GenerateIdentity() {
    const auto utilities = std::make_shared<const crypto::OpenSslTlsCertificateAndRsaKeyUtilities>(
        std::make_shared<const memory::BufferFactory>());
    const crypto::TlsCertificateAndRsaKeyGenerator generator(
        std::make_shared<const crypto::MessageDigestCalculator>(), std::make_shared<environment::TimeProvider>(),
        std::make_shared<const random::AlphaNumericRandomStringGenerator>(), utilities,
        std::make_shared<logging::Logger>("TestBackend", boost::none, false));
    return generator.GenerateTlsCertificateAndRsaKey();
}

// The address the legs' candidates name. The legs' sockets take any address, and a peer's checks
// compare the source of each answer with the candidate they asked: that source is the address of the
// interface towards the peer, so the candidates name the one of the default route (a connected UDP
// socket shows it without sending anything), or loopback on a host without one.
std::string CandidateAddress() {
    // Stays the result whenever a later step fails, so the function returns a usable IPv4 address
    // on every path.
    std::string address = "127.0.0.1";
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0) {
        return address;
    }
    // The remote address comes from a range reserved for documentation. It need not answer:
    // connecting a datagram socket only makes the system choose a route and with it a local
    // address.
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(9);
    ::inet_pton(AF_INET, "203.0.113.1", &remote.sin_addr);
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    char text[INET_ADDRSTRLEN] = {};
    // The steps run left to right and stop at the first failure: connect fixes the route,
    // getsockname reads the local address chosen for it, and inet_ntop turns that into text. The
    // fallback is replaced only when all three succeed.
    if (::connect(probe, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) != nullptr) {
        address = text;
    }
    ::close(probe);
    return address;
}

}  // namespace

// The initializers create only the identity and the factories that need no arguments. The others
// take the common services or one another and are made in the body, once what they depend on is
// ready.
LegFactories::LegFactories(std::shared_ptr<DownloadLoss> downloadLoss)
    : identity_(GenerateIdentity()),
      common_(std::make_shared<peer::CommonObjectFactory>()),
      pipeline_(std::make_shared<peer::PipelineObjectFactory>()),
      rtp_(std::make_shared<peer::RtpObjectFactory>()),
      rtcp_(std::make_shared<peer::RtcpObjectFactory>()) {
    // Without a loss object the common services get neither impaired options nor drop strategies.
    if (downloadLoss == nullptr) {
        common_->Initialize(std::nullopt, peer::CommonObjectFactory::CertificateAndKey(identity_));
    } else {
        // Any impairment set turns the emulation on; the strategies come from the loss alone.
        network::InstrumentedSocketOptions impaired;
        // Zero is enough here, since DownloadLossStrategies never reads the value; the real rate
        // comes from DownloadLoss::Set and can change while packets flow.
        impaired.outgoingRtpLossRate = 0.0f;
        common_->Initialize(std::nullopt, peer::CommonObjectFactory::CertificateAndKey(identity_), impaired,
                            std::make_shared<const DownloadLossStrategies>(std::move(downloadLoss)),
                            std::make_shared<const webrtc::ThroughputCalculatingSocketDecoratorFactoryFactory>());
    }
    // These copy the common services when built, so only once those are ready.
    sdp_ = std::make_shared<peer::SdpObjectFactory>(common_);
    // Has to exist before the DTLS factory, which takes it as an argument on the next line.
    stun_ = std::make_shared<peer::StunObjectFactory>(common_);
    dtls_ = std::make_shared<peer::DtlsObjectFactory>(common_, stun_);
    pipeline_->Initialize(*common_);
    sdp_->Initialize();
    stun_->Initialize();
    dtls_->Initialize();
    // One server thread for every leg's sockets and timers.
    serverProvider_ = std::make_shared<network::ServerProvider>(
        common_->serverFactoryFactory_->CreateServerFactory(1, common_->logger_, false), common_->disposableFactory_);
    // RTP is initialized from the common and pipeline factories, and RTCP in turn from RTP, so
    // these two lines cannot be swapped or moved above the pipeline's initialization.
    rtp_->Initialize(*common_, *pipeline_);
    rtcp_->Initialize(*common_, *rtp_);
    std::shared_ptr<network::IpAddress> address;
    // The text is an IPv4 address taken from the system or the loopback fallback; if it still
    // cannot be converted, construction fails instead of going on with a null address.
    if (!common_->ipAddressFactory_->TryCreateIpAddress(CandidateAddress(), &address)) {
        throw std::runtime_error("Cannot make the candidates' address");
    }
    // Takes the server provider and the address by value of their pointers at this point, so both
    // have to be set before this line.
    webrtc_ = std::make_shared<peer::WebrtcObjectFactory>(common_, pipeline_, sdp_, stun_, dtls_, rtp_, rtcp_,
                                                          serverProvider_, common_->endpointFactory_,
                                                          common_->ipAddressFactory_, address, false);
    // The transcoder factory is set between the two initialization steps, so that it is already in
    // place when the second one runs.
    webrtc_->PreRtcPeerConnectionFactoryInitialize();
    webrtc_->SetStreamTranscoderFactory(std::make_shared<NoTranscoders>());
    webrtc_->RtcPeerConnectionFactoryInitialize();
}

LegFactories::~LegFactories() {
    // Runs before any member is destroyed, so the servers stop while the factories that their
    // connections were built from still exist.
    if (serverProvider_) {
        serverProvider_->Stop();
    }
}

const std::shared_ptr<webrtc::IRtcPeerConnectionBuilderFactory>& LegFactories::GetBuilderFactory() const {
    return webrtc_->GetRtcPeerConnectionBuilderFactory();
}

const std::shared_ptr<const protocol::sdp::SdpObjectFactory>& LegFactories::GetSdpCodecs() const {
    return sdp_->GetSdpCodecFactory();
}

std::shared_ptr<webrtc::RtcSocketOptions> LegFactories::CreateSocketOptions() const {
    // The same tag goes into every options object, which is what puts all connections on one
    // server thread. A tag that differed per call would undo that.
    constexpr network::IServer::DispatcherTagType kLegsTag = 1;
    return std::make_shared<webrtc::RtcSocketOptions>(kLegsTag, boost::none, boost::none);
}

std::shared_ptr<const statistics::TimeSeriesBuilderFactory> LegFactories::CreateConnectionStatistics() const {
    // Nothing is cached: two calls give two separate registries. Call this once per connection and
    // keep the result for as long as that connection reports statistics.
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        common_->dispatcherFactory_->CreateCallingThreadDispatcher(), common_->disposableFactory_,
        common_->threadSafeDispatchingDisposableFactory_);
    return std::make_shared<const statistics::TimeSeriesBuilderFactory>(common_->timeProvider_, registry, "");
}

const std::shared_ptr<webrtc::IStreamManager>& LegFactories::GetStreamManager() const {
    // A reference to a member of webrtc_, valid only while this object lives; copy the pointer to
    // hold the manager longer.
    return webrtc_->streamManager_;
}

const std::shared_ptr<webrtc::MediaStreamFactory>& LegFactories::GetMediaStreamFactory() const {
    return webrtc_->mediaStreamFactory_;
}

}  // namespace testbackend
}  // namespace tavrin
