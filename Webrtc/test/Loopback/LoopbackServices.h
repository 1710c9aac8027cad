#pragma once

#include "Common/Crypto/Base64Codec.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/NotifyOnDestructionTimerDecoratorFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Environment/TimerManagerFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AcceptorManagerFactory.h"
#include "Common/Network/ConnectionManagerFactory.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/ILocalAdapterAddressRetriever.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/NotifyOnDestructionAcceptorDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionResolverDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionSocketDecoratorFactory.h"
#include "Common/Network/PassThroughSocketReaderWriterFactory.h"
#include "Common/Network/ResolverManagerFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerProvider.h"
#include "Common/Network/SharedSocketDecoratorFactory.h"
#include "Common/Network/SocketFactory.h"
#include "Common/Network/UdpSocketFactory.h"
#include "Common/OS/PlatformServices.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Random/UuidGenerator.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/StrandFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Dtls/DtlsContextManagerFactory.h"
#include "Protocol/Dtls/DtlsMessageHandlerManagerFactory.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtcp/RtcpPipelineHeadFactory.h"
#include "Protocol/Rtp/ConnectionMessageHandlersFactory.h"
#include "Protocol/Rtp/RtpSendPipelineFactory.h"
#include "Protocol/Sdp/ConnectionCandidateParser.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/StunCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManagerFactory.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunConnectionManagerFactory.h"
#include "Protocol/Stun/StunConnectionPriorityCalculator.h"
#include "Protocol/Stun/StunIceHandshakeHandlerFactory.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunPingManagerFactory.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "Protocol/Stun/StunServerFactory.h"
#include "Protocol/Stun/StunServerManagerFactory.h"
#include "Protocol/Stun/StunUsernameGenerator.h"
#include "Protocol/Stun/TurnClientFactory.h"
#include "Webrtc/CandidateRegistry.h"
#include "Webrtc/DestinationPipelineHeadFactory.h"
#include "Webrtc/EffectiveLocalStreamFactory.h"
#include "Webrtc/IMessageHandlerManagersFactory.h"
#include "Webrtc/IRtcPeerConnectionFactory.h"
#include "Webrtc/IRtcpDestinationPipelineHeadInitializationFactory.h"
#include "Webrtc/IceAgentFactory.h"
#include "Webrtc/IceServerRegistry.h"
#include "Webrtc/IceTurnServerRegistry.h"
#include "Webrtc/Master/IMasterPeerConnectionRemover.h"
#include "Webrtc/MediaStreamBuilderFactory.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/MessageHandlerManagersFactory.h"
#include "Webrtc/RtcPeerConnectionBuilderFactory.h"
#include "Webrtc/RtcPeerConnectionFactory.h"
#include "Webrtc/RtcPeerConnectionIdGenerator.h"
#include "Webrtc/RtcpDestinationPipelineHeadCreator.h"
#include "Webrtc/RtcpDestinationPipelineHeadFactory.h"
#include "Webrtc/RtcpHeadInitializationFactoryAdapter.h"
#include "Webrtc/RtpStreamDestinationFactoryAdapter.h"
#include "Webrtc/RtpStreamDestinationPipelineFactory.h"
#include "Webrtc/SdpRegistry.h"
#include "Webrtc/SdpRegistryDtlsAdapters.h"
#include "Webrtc/SdpToolName.h"
#include "Webrtc/SharedSocketProxyFactory.h"
#include "Webrtc/SocketRegistryFactory.h"
#include "Webrtc/StatisticsUpdatingSocketDecoratorFactory.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamIdGenerator.h"
#include "Webrtc/StreamManager.h"
#include "Webrtc/StreamSubscriptionFactory.h"
#include "Webrtc/StunUsernameToSharedSocketDecoratorFactory.h"
#include "Webrtc/ThreadDispatchedStreamFactory.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"
#include "Webrtc/WebrtcManagersBySocketIdFactory.h"
#include "Webrtc/WebrtcMediaStreamBuilder.h"
#include "Webrtc/WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory.h"
#include "Webrtc/WebrtcSdpBuilder.h"
#include "Webrtc/WebrtcSocketDecoratorFactories.h"
#include "Webrtc/WebrtcUdpSocketMessageHandlerFactory.h"

#include "CommonTest/ThreadingTestServices.h"
#include "ProtocolTest/DtlsTestServices.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include <boost/asio/ip/address.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// The only adapter address of a loopback test.
class LoopbackAddressRetriever final : public network::ILocalAdapterAddressRetriever {
public:
    void Print(std::ostream* stream) const override { *stream << "LoopbackAddressRetriever"; }
    // Each call makes a new IpAddress, so callers share no object and should compare addresses by
    // value, not by pointer. The list has exactly one entry, which the adapter map below relies
    // on.
    std::vector<std::shared_ptr<network::IpAddress>> RetrieveAddresses() const override {
        return {std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback())};
    }
    std::multimap<std::string, std::shared_ptr<network::IpAddress>> RetrieveAdapterNameToAddressCollection()
        const override {
        // Calling front() is valid because the list is never empty. The map entry copies the
        // shared pointer, which keeps the address alive after the temporary vector is destroyed.
        // The one adapter, "lo", therefore maps to 127.0.0.1.
        return {{"lo", RetrieveAddresses().front()}};
    }
    // No hardware address is reported, so a caller has to cope with an empty list.
    std::vector<std::string> RetrieveMacAddresses() const override { return {}; }
};

// The socket table's DTLS managers are the DTLS layer's own.
class DtlsManagerTableFactory final : public WebrtcManagersBySocketId::DtlsMessageHandlerManagers::Factory {
public:
    // Takes shared ownership of the wrapped factory, which stays alive as long as this adapter
    // does. It is dereferenced without a check later, so it must not be null.
    explicit DtlsManagerTableFactory(std::shared_ptr<const protocol::dtls::DtlsMessageHandlerManagerFactory> factory)
        : factory_(std::move(factory)) {}
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> CreateManager(
        const network::SocketId& socketId, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>& media,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& contexts,
        const std::shared_ptr<const protocol::dtls::IDtlsIceConnections>& connections,
        const std::shared_ptr<network::ITimerFactory>& timers,
        const std::shared_ptr<logging::Logger>& logger) const override {
        // Forwards the six arguments unchanged and in the same order. The class exists only to
        // offer the DTLS factory under the Factory type that the socket table expects.
        return factory_->CreateManager(socketId, media, contexts, connections, timers, logger);
    }

private:
    const std::shared_ptr<const protocol::dtls::DtlsMessageHandlerManagerFactory> factory_;
};

// Adds the clock, which the Create interface has no parameter for, to the connections and logger
// that come with each call.
class SelectionStrategyFactory final : public WebrtcMediaStreamBuilder::ActiveStunConnectionSelectionStrategyFactory {
public:
    explicit SelectionStrategyFactory(std::shared_ptr<environment::ITimeProvider> clock) : clock_(std::move(clock)) {}
    std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy> Create(
        const std::shared_ptr<const protocol::stun::StunConnectionCollection>& connections,
        const std::shared_ptr<logging::Logger>& logger) const override {
        // Each strategy gets a priority calculator of its own, while the clock is shared by all
        // strategies from this factory. The interface hands over the collection as const, but it
        // is passed on as non-const, hence the cast. The cast copies nothing: the result shares
        // ownership of the same collection, so the strategy sees connections added later. If the
        // strategy modifies it, the collection must not have been created as a const object.
        return std::make_shared<protocol::stun::ActiveStunConnectionSelectionStrategy>(
            clock_, std::make_shared<protocol::stun::StunConnectionPriorityCalculator>(logger),
            std::const_pointer_cast<protocol::stun::StunConnectionCollection>(connections), logger);
    }

private:
    // Shared rather than created per strategy, so strategies made here read time from one source
    // and a test that controls this clock controls them together.
    const std::shared_ptr<environment::ITimeProvider> clock_;
};

// Each builder makes the description of one connection on 127.0.0.1.
class LoopbackWebrtcSdpBuilderFactory final : public RtcPeerConnectionFactory::WebrtcSdpBuilderFactory {
public:
    // Keeps a reference to `objects`, not a copy, so a temporary must not be passed: the reference
    // would dangle as soon as the constructor call ended. The logger is owned jointly.
    explicit LoopbackWebrtcSdpBuilderFactory(const protocol::sdp::test::SdpTestObjects& objects,
                                             std::shared_ptr<logging::Logger> logger)
        : objects_(objects), logger_(std::move(logger)) {}
    std::shared_ptr<WebrtcSdpBuilder> Create() const override {
        return std::make_shared<WebrtcSdpBuilder>(
            std::make_shared<SdpToolName>("tavrin"), objects_.defaults,
            std::make_shared<DefaultBuilders<protocol::sdp::SdpDefaultBuilder>>(objects_),
            std::make_shared<DefaultBuilders<protocol::sdp::SdpMediaDefaultBuilder>>(objects_),
            objects_.sdpBuilderFactory, objects_.mediaBuilderFactory,
            std::make_shared<protocol::stun::StunUsernameGenerator>(random_), random_, random_,
            std::make_shared<protocol::sdp::SsrcGenerator>(), random_, objects_.disposableFactory,
            std::vector<std::shared_ptr<network::IpAddress>>{
                std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback())},
            false, logger_);
    }

private:
    // Covers both default builder types with one template, since they differ only in which builder
    // factory their constructor takes.
    template <typename T>
    class DefaultBuilders final : public generic::IFactory<T, meta::TypeList<>> {
    public:
        // Binds to the original test objects, not to the enclosing factory. An instance may thus
        // outlive the factory that made it, but not the test objects.
        explicit DefaultBuilders(const protocol::sdp::test::SdpTestObjects& objects) : objects_(objects) {}
        std::shared_ptr<T> Create() const override {
            // The choice is made at compile time because the two constructors take different
            // factory types. In a template, the branch not chosen is not instantiated, so a plain
            // `if` would require each T to accept both factories. For SdpDefaultBuilder only the
            // sdpBuilderFactory call is compiled.
            if constexpr (std::is_same<T, protocol::sdp::SdpDefaultBuilder>::value) {
                return std::make_shared<T>(objects_.utilities, objects_.sdpBuilderFactory);
            } else {
                // Reached for any other T, here SdpMediaDefaultBuilder. A third builder type would
                // also land here and need a constructor that accepts the media builder factory.
                return std::make_shared<T>(objects_.utilities, objects_.mediaBuilderFactory);
            }
        }

    private:
        const protocol::sdp::test::SdpTestObjects& objects_;
    };

    // A reference member also makes the factory non-assignable, so it stays tied to the objects it
    // was constructed with.
    const protocol::sdp::test::SdpTestObjects& objects_;
    const std::shared_ptr<logging::Logger> logger_;
    // Created once per factory and shared by the builders it makes, so successive connections draw
    // from one generator instead of each starting its own.
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator> random_ =
        std::make_shared<random::AlphaNumericRandomStringGenerator>();
};

// No master/slave connection exists in these tests.
class NoMasterConnections final : public master::IMasterPeerConnectionRemover {
public:
    // The future factory is needed even though nothing is removed, because the interface reports
    // completion through a future.
    explicit NoMasterConnections(std::shared_ptr<const threading::FutureFactory> futures)
        : futures_(std::move(futures)) {}
    // The connection id is left unnamed because it has no influence: ids 1 and 7 both get a
    // completed future, and no error is reported for an unknown id.
    std::shared_ptr<threading::IFuture<void>> RemovePeerConnection(std::uint64_t) override {
        const auto promise = futures_->CreatePromise<void>("NoMasterConnections");
        // Resolved before the future is handed out, so a caller that waits for the removal has
        // nothing left to wait for. Without this step no one would ever complete the promise, as
        // it is local to this call.
        promise->Resolve();
        return promise->GetFuture();
    }

private:
    const std::shared_ptr<const threading::FutureFactory> futures_;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
