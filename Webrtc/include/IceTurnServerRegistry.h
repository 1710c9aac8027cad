#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Protocol/Stun/TurnClientFactory.h"
#include "Webrtc/IIceTurnServerRegistry.h"
#include "Webrtc/ILocalCandidateRegistry.h"
#include "Webrtc/ILocalSdpRegistry.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
class ConnectionOrientedSocketReaderWriterFactory;
}  // namespace rtp
}  // namespace protocol

namespace webrtc {

// Opens the TURN transport socket of one local socket and one TURN server endpoint, makes its
// managers, registers the TURN server and hands the transport socket to the socket registry. What it
// sets up lives as long as the local socket's media sections. No state between calls: any thread.
// TURN over TCP needs the factory of stream reader-writers, which cuts the messages from the stream,
// and the thread factory: the connect blocks, so it runs on a thread of its own and the set-up goes on
// on the local socket's dispatcher. Without them only UDP transport sockets are opened. The statistics of
// the TURN sockets go to the connection's own, which its socket registry holds; the time-series factory
// given here serves only a socket registry without one.
class IceTurnServerRegistry final : public IIceTurnServerRegistry,
                                    public std::enable_shared_from_this<IceTurnServerRegistry> {
public:
    IceTurnServerRegistry(const std::shared_ptr<const protocol::stun::TurnClientFactory>& turnClientFactory,
                          const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
                          const std::shared_ptr<const ILocalCandidateRegistry>& localCandidateRegistry,
                          const std::shared_ptr<ILocalSdpRegistry>& localSdpRegistry,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<logging::Logger>& logger,
                          const std::shared_ptr<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>&
                              connectionOrientedSocketReaderWriterFactory = nullptr,
                          const std::shared_ptr<const threading::ThreadFactory>& threadFactory = nullptr);

    bool SetupTurnServer(const std::shared_ptr<network::IServer>& server,
                         const std::shared_ptr<SocketRegistry>& socketRegistry,
                         const std::shared_ptr<network::ISocketReaderWriter>& socket,
                         const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
                         const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
                         const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
                         const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
                         const RelayedAddressCallback& onRelayedAddress, const DoneCallback& onDone,
                         const std::vector<std::weak_ptr<protocol::sdp::SdpMedia>>& medias,
                         const std::shared_ptr<network::IEndpoint>& endpoint,
                         const boost::optional<protocol::sdp::IceCredentials>& iceCredentials) override;

    static constexpr const char* kConnectThreadName = "TurnTcpConnect";

private:
    struct Setup;
    class PendingConnect;

    // Opens the TCP connection to the TURN server away from the caller's thread; false when none can be
    // opened. The set-up ends on the local socket's dispatcher, or is dropped with the media sections.
    bool TryStartTcpConnect(const std::shared_ptr<Setup>& setup) const;
    void CompleteTcpSetup(const Setup& setup, const std::shared_ptr<network::ISocket>& transport) const;
    // Binds the transport socket to the media sections and hands it to the socket registry.
    bool TryCompleteSetup(const Setup& setup, const std::shared_ptr<network::ISocket>& transport,
                          const std::shared_ptr<network::ISocketReaderWriter>& messages) const;

    const std::shared_ptr<const protocol::stun::TurnClientFactory> turnClientFactory_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
    const std::shared_ptr<const ILocalCandidateRegistry> localCandidateRegistry_;
    const std::shared_ptr<ILocalSdpRegistry> localSdpRegistry_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> turnLogger_;
    const std::shared_ptr<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>
        connectionOrientedSocketReaderWriterFactory_;
    const std::shared_ptr<const threading::ThreadFactory> threadFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
