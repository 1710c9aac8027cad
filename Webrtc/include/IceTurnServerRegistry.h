#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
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
// TURN over TCP needs the factory of stream reader-writers, which cuts the messages from the stream;
// without it only UDP transport sockets are opened.
class IceTurnServerRegistry final : public IIceTurnServerRegistry {
public:
    IceTurnServerRegistry(const std::shared_ptr<const protocol::stun::TurnClientFactory>& turnClientFactory,
                          const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
                          const std::shared_ptr<const ILocalCandidateRegistry>& localCandidateRegistry,
                          const std::shared_ptr<ILocalSdpRegistry>& localSdpRegistry,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<logging::Logger>& logger,
                          const std::shared_ptr<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>&
                              connectionOrientedSocketReaderWriterFactory = nullptr);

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

private:
    // The transport socket for the endpoint's protocol and the reader-writer of its messages (the socket
    // itself for UDP).
    bool TryCreateTurnSocket(const std::shared_ptr<network::IServer>& server, const network::IEndpoint& endpoint,
                             std::shared_ptr<network::ISocket>* transport,
                             std::shared_ptr<network::ISocketReaderWriter>* messages) const;

    const std::shared_ptr<const protocol::stun::TurnClientFactory> turnClientFactory_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
    const std::shared_ptr<const ILocalCandidateRegistry> localCandidateRegistry_;
    const std::shared_ptr<ILocalSdpRegistry> localSdpRegistry_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> turnLogger_;
    const std::shared_ptr<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>
        connectionOrientedSocketReaderWriterFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
