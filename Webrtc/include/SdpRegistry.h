#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Dtls/DtlsMessageHandlerManagerFactory.h"
#include "Protocol/Dtls/IDtlsIceConnections.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/StunLocalRemoteType.h"
#include "Protocol/Stun/StunPasswordManagersBySocketId.h"
#include "Protocol/Stun/TurnClientFactory.h"
#include "Webrtc/ILocalSdpRegistry.h"
#include "Webrtc/IRemoteSdpRegistry.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace stun {
class StunConnectionManager;
}  // namespace stun
}  // namespace protocol

namespace webrtc {

// Ties a connection's descriptions to its sockets: the ICE credentials of every active section are
// registered with the STUN password managers of the section's sockets (on each socket's own thread),
// the remote description also settles each socket's DTLS role, and the per-socket managers are filed.
// Keeps no per-connection state: any number of connections may use it at once.
class SdpRegistry : public ILocalSdpRegistry, public IRemoteSdpRegistry {
public:
    using RegistrationsByUsername = std::unordered_map<std::string, std::unique_ptr<disposable::IDisposable>>;

    // The DTLS views of a media section and of a socket's STUN connections.
    struct DtlsAdapters {
        std::function<std::shared_ptr<protocol::dtls::IDtlsMediaDescription>(
            const std::shared_ptr<protocol::sdp::SdpMedia>&)>
            media;
        std::function<std::shared_ptr<protocol::dtls::IDtlsIceConnections>(
            const std::shared_ptr<protocol::stun::StunConnectionManager>&)>
            iceConnections;
    };

    static constexpr std::chrono::microseconds kRegistrationTimeout{1'000'000};

    SdpRegistry(const std::shared_ptr<threading::ThreadSafeDispatchingDisposableFactory>&
                    threadSafeDispatchingDisposableFactory,
                const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
                const std::shared_ptr<threading::FutureFactory>& futureFactory,
                const std::shared_ptr<const protocol::stun::TurnClientFactory>& turnClientFactory,
                const std::shared_ptr<const protocol::dtls::DtlsMessageHandlerManagerFactory>& dtlsFactory,
                DtlsAdapters dtlsAdapters, std::chrono::microseconds registrationTimeout = kRegistrationTimeout);

    std::unique_ptr<disposable::IDisposable> CreateManagers(
        const std::unordered_map<network::SocketId, std::vector<std::shared_ptr<protocol::sdp::SdpMediaContainer>>>&
            socketIdToContainers,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<logging::Logger>& logger) override;

    bool TryRegisterLocalSdp(const std::shared_ptr<protocol::sdp::Sdp>& localSdp,
                             const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
                             const protocol::sdp::SdpMediaAndSocketsCollection& collection,
                             const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
                             const std::shared_ptr<logging::Logger>& logger) override;

    bool TryInitializeConnectionManagersWithUsernames(
        const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp,
        const std::vector<protocol::sdp::SdpMediaAndIceCredentials>& localCredentials,
        const protocol::sdp::SdpMediaAndSocketsCollection& collection,
        const std::shared_ptr<IIceAgent>& iceAgent) override;

    bool TryRegisterRemoteSdp(const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp,
                              const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
                              const protocol::sdp::SdpMediaAndSocketsCollection& collection,
                              const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
                              const std::shared_ptr<logging::Logger>& logger) override;

    // Registers the user name and password with the socket's password manager of the side, on the
    // socket's thread (at once when called there). The future is false when the socket knows the user
    // name already, unless the same password was registered earlier in the same call (shared map).
    std::unique_ptr<threading::IUniqueFuture<bool>> RegisterStunUsername(
        const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::shared_ptr<protocol::sdp::SdpMedia>& media,
        const std::shared_ptr<protocol::stun::StunPasswordManagersBySocketId>& passwordManagers,
        protocol::stun::StunLocalRemoteType side, const std::string& username, const std::string& password,
        const std::shared_ptr<RegistrationsByUsername>& registrationsByUsername) const;

private:
    bool TryRegisterSdp(protocol::stun::StunLocalRemoteType side,
                        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
                        const std::shared_ptr<protocol::sdp::Sdp>& sdp,
                        const protocol::sdp::SdpMediaAndSocketsCollection& collection,
                        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
                        const std::shared_ptr<logging::Logger>& logger);

    const std::shared_ptr<threading::ThreadSafeDispatchingDisposableFactory> threadSafeDispatchingDisposableFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const protocol::stun::TurnClientFactory> turnClientFactory_;
    const std::shared_ptr<const protocol::dtls::DtlsMessageHandlerManagerFactory> dtlsMessageHandlerManagerFactory_;
    const DtlsAdapters dtlsAdapters_;
    const std::chrono::microseconds registrationTimeout_;
};

}  // namespace webrtc
}  // namespace tavrin
