/*
 * Collects the settings of one peer connection through chained With calls, then builds the
 * connection from them and from services fixed at construction. The settings sit in plain fields
 * without a lock, so configuration has to be finished before a build call reads them. A caller can
 * ask for the connection behind its thread-safe facade, with or without an error result, or for
 * the bare connection object. The bare build is const and can only read the settings, whereas the
 * thread-safe build also changes the socket options.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IServer.h"
#include "Common/Network/IServerProvider.h"
#include "Common/Network/ISocketManager.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Dtls/DtlsContextManagerFactory.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/IRtcPeerConnectionFactory.h"
#include "Webrtc/IceAgentFactory.h"
#include "Webrtc/RtcPeerConnectionIdGenerator.h"
#include "Webrtc/RtcSocketOptions.h"
#include "Webrtc/SharedSocketProxyFactory.h"
#include "Webrtc/WebrtcManagersBySocketIdFactory.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

// Assembles one peer connection: its id and logger, the server of its dispatcher tag, the shared UDP
// socket, statistics, ICE agent and DTLS context manager, then the connection object, which the
// thread-safe entry point builds on the server's thread behind the thread-safe facade. Configured and
// built by one thread; always owned by a shared pointer.
class RtcPeerConnectionBuilder : public IRtcPeerConnectionBuilder,
                                 public std::enable_shared_from_this<RtcPeerConnectionBuilder> {
public:
    using SocketManagerFactory = generic::IFactory<network::ISocketManager, meta::TypeList<>>;

    // Takes services only. What is particular to one connection, such as its id, certificate or
    // socket options, comes through the With calls.
    RtcPeerConnectionBuilder(const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& builderFactory,
                             const std::shared_ptr<RtcPeerConnectionIdGenerator>& idGenerator,
                             const std::shared_ptr<network::IServerProvider>& serverProvider,
                             const std::shared_ptr<const IRtcPeerConnectionFactory>& connectionFactory,
                             const std::shared_ptr<const SocketManagerFactory>& socketManagerFactory,
                             const std::shared_ptr<const protocol::dtls::DtlsContextManagerFactory>& dtlsFactory,
                             const std::shared_ptr<const WebrtcManagersBySocketIdFactory>& managersFactory,
                             const std::shared_ptr<const SharedSocketProxyFactory>& sharedSocketProxyFactory,
                             const std::shared_ptr<const IceAgentFactory>& iceAgentFactory,
                             const std::shared_ptr<disposable::DisposableFactory>& disposableFactory,
                             const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>&
                                 threadSafeDispatchingDisposableFactory,
                             const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                             const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
                             const std::shared_ptr<logging::Logger>& logger);

    // The With methods return a reference to the interface so that calls can be chained. The
    // reference owns nothing, so keep a shared pointer to the builder for as long as it is used.
    IRtcPeerConnectionBuilder& WithRtcPeerConnectionId(std::uint64_t id) override;
    // Reports the id through *id, so the caller knows it before the connection exists.
    IRtcPeerConnectionBuilder& WithGeneratedRtcPeerConnectionId(std::uint64_t* id) override;
    IRtcPeerConnectionBuilder& WithITlsCertificateAndRsaKey(
        const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>& certificateAndKey) override;
    IRtcPeerConnectionBuilder& WithTimeSeriesBuilderFactory(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) override;
    IRtcPeerConnectionBuilder& WithRtcConfiguration(const std::shared_ptr<RtcConfiguration>& configuration) override;
    // The caller's pointer allows writing but the builder stores a pointer to const. The object is
    // still shared, so the caller should leave it unchanged until the build is done.
    IRtcPeerConnectionBuilder& WithRtcSocketOptions(const std::shared_ptr<RtcSocketOptions>& options) override;
    // An agent given here also settles the choice of server: TryCreateServer then takes the
    // agent's server and does not select one by tag.
    IRtcPeerConnectionBuilder& WithIceAgent(const std::shared_ptr<IIceAgent>& iceAgent) override;
    IRtcPeerConnectionBuilder& WithStreamingSourceMapping(const StreamingSourceMapping& mapping) override;
    IRtcPeerConnectionBuilder& WithLocalMediaStreamDecorator(
        const std::shared_ptr<IMediaStreamDecorator>& decorator) override;
    IRtcPeerConnectionBuilder& WithSteamEndingStreams(
        const std::vector<std::shared_ptr<IStreamOrigin>>& streams) override;
    IRtcPeerConnectionBuilder& WithThreadsafeDispatcher(
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) override;
    // Not const, because it rewrites the stored socket options with the tag of the server it got.
    // A second build from the same builder therefore starts from that tag, even if the options
    // first came without one.
    bool TryBuildThreadSafeRtcPeerConnection(std::shared_ptr<IRtcPeerConnection>* connection,
                                             std::string* errorMessage) override;
    // No facade stands in front of this result, so the caller has to build and use the connection
    // on the proper thread. Being const, it cannot fill in a setting that was left out.
    bool TryBuildPeerConnection(std::shared_ptr<IRtcPeerConnection>* connection,
                                std::string* errorMessage) const override;
    // Has neither a bool nor an error string, so a caller that wants to handle a failed build
    // should use TryBuildThreadSafeRtcPeerConnection.
    std::shared_ptr<IRtcPeerConnection> HardAssertBuildThreadSafeRtcPeerConnection() override;

    // The server of the ICE agent when one is given; otherwise the first live server (reusing a
    // socket without a tag), the server of the tag, or a new one.
    bool TryCreateServer(std::uint64_t id, const std::shared_ptr<const RtcSocketOptions>& options,
                         const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<network::IServer>* server,
                         std::string* errorMessage) const;

    // The socket options as they are now (rewritten with the server's tag by the thread-safe build).
    std::shared_ptr<const RtcSocketOptions> GetRtcSocketOptions() const { return rtcSocketOptions_; }

private:
    // Takes the id as an argument and returns the logger without storing it, which is what allows
    // it to be const.
    std::shared_ptr<logging::Logger> CreateConnectionLogger(std::uint64_t id) const;

    // From here to logger_ the fields are services, fixed at construction; the fields after them
    // are settings that can change until the build.
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory> builderFactory_;
    const std::shared_ptr<RtcPeerConnectionIdGenerator> idGenerator_;
    const std::shared_ptr<network::IServerProvider> serverProvider_;
    const std::shared_ptr<const IRtcPeerConnectionFactory> connectionFactory_;
    // The empty type list means that a socket manager is created without arguments.
    const std::shared_ptr<const SocketManagerFactory> socketManagerFactory_;
    const std::shared_ptr<const protocol::dtls::DtlsContextManagerFactory> dtlsContextManagerFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketIdFactory> webrtcManagersBySocketIdFactory_;
    const std::shared_ptr<const SharedSocketProxyFactory> sharedSocketProxyFactory_;
    const std::shared_ptr<const IceAgentFactory> iceAgentFactory_;
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>
        threadSafeDispatchingDisposableFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    // Separate from logger_, which is the builder's own. The const build can read this field but
    // not set it, so an earlier non-const call has to do that.
    std::shared_ptr<logging::Logger> connectionLogger_;
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
    std::shared_ptr<RtcConfiguration> rtcConfiguration_;
    // The pointee is const, so adding the server's tag means pointing this field at other options,
    // not editing the caller's object.
    std::shared_ptr<const RtcSocketOptions> rtcSocketOptions_;
    std::shared_ptr<IIceAgent> iceAgent_;
    boost::optional<StreamingSourceMapping> streamingSourceMapping_;
    // An empty optional means that no decorator was set, which is distinct from one set to a null
    // pointer.
    boost::optional<std::shared_ptr<IMediaStreamDecorator>> localMediaStreamDecorator_;
    // Optional, so that no id value, 0 included, has to be reserved for "not set".
    boost::optional<std::uint64_t> rtcPeerConnectionId_;
    std::shared_ptr<const crypto::ITlsCertificateAndRsaKey> tlsCertificateAndRsaKey_;
    // Keeps "never set" apart from "set to an empty list".
    boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>> endingStreams_;
    std::shared_ptr<threading::ThreadsafeDispatcher> threadsafeDispatcher_;
};

}  // namespace webrtc
}  // namespace tavrin
