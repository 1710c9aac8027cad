/*
 * Turns the STUN and TURN URLs of a call's ICE servers into candidates for its media sections.
 * TryRegisterRemoteServers checks the URLs and creates one ResolveHandler, which resolves each
 * host, posts the addresses to every local socket and registers them there as STUN or TURN
 * servers. Discovered addresses come back through listeners and go to the candidate callback once
 * per live media section. Completion is counted in layers, from server to socket to URL to the
 * whole call, and the end callback runs at most once. Asynchronous callbacks hold the handler
 * weakly, because the media sections own it.
 */
#include "Webrtc/IceServerRegistry.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Network/IResolver.h"
#include "Common/Network/LocalSocketIdAndRemoteAddress.h"
#include "Common/Network/NetworkUtilities.h"
#include "Common/System/Checks.h"
#include "Webrtc/RtcIceServerUtilities.h"
#include "Webrtc/WebrtcManagersBySocketId.h"

#include <atomic>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>

namespace tavrin {
namespace webrtc {
namespace {

// The standard STUN and TURN port, taken when a URL names none.
constexpr network::Port kDefaultServerPort{3478};
constexpr auto kWarningInterval = std::chrono::seconds(2);

// Locks each weak reference and leaves out the media sections that are gone: three entries with
// one expired give two. The returned pointers keep the sections alive while the caller works with
// them.
std::vector<std::shared_ptr<protocol::sdp::SdpMedia>> LiveMedias(
    const std::vector<std::weak_ptr<protocol::sdp::SdpMedia>>& medias) {
    std::vector<std::shared_ptr<protocol::sdp::SdpMedia>> live;
    live.reserve(medias.size());
    for (const auto& weak : medias) {
        if (auto media = weak.lock()) {
            live.push_back(std::move(media));
        }
    }
    return live;
}

std::string TransportText(network::ProtocolType transport) {
    switch (transport) {
        case network::ProtocolType::kUdp:
            return "udp";
        case network::ProtocolType::kTcp:
            return "tcp";
    }
    std::ostringstream text;
    text << "Unknown ProtocolType=" << static_cast<int>(transport);
    return text.str();
}

}  // namespace

// The work of one call: kept in force by the media sections of the call, and ended by the last URL to
// complete or by the gathering time-out, whichever comes first.
class IceServerRegistry::ResolveHandler final : public disposable::IWrappableInDisposable,
                                                public std::enable_shared_from_this<ResolveHandler> {
public:
    // What the caller passed for this call. TryRegisterRemoteServers fills it by position, so the
    // order of the fields matters.
    struct Arguments {
        std::shared_ptr<const WebrtcManagersBySocketId> managers;
        std::shared_ptr<protocol::stun::StunConnectionCollection> stunConnectionCollection;
        std::shared_ptr<protocol::dtls::IDtlsContextManager> dtlsContextManager;
        std::shared_ptr<SocketRegistry> socketRegistry;
        std::shared_ptr<network::IServer> server;
        std::shared_ptr<const network::IIpAddressFilter> ipAddressFilter;
        MediaBySocketMap mediaBySocket;
        CandidateCallback onCandidate;
        EndOfCandidatesCallback onEnd;
    };

    struct Url {
        std::string text;
        std::string host;
        network::Port port;
        network::ProtocolType transport;
        IceServerSchemeType scheme;
        // Empty unless the server gave both a username and a credential; a TURN URL is then
        // refused in RegisterTurnServers, while STUN goes on without them.
        boost::optional<protocol::sdp::IceCredentials> credentials;
    };

    // Copies the registry's shared pointers instead of keeping a reference, since the handler can
    // outlive the call and the registry itself.
    ResolveHandler(Arguments arguments, const IceServerRegistry& registry)
        : a_(std::move(arguments)),
          stunServerFactory_(registry.stunServerFactory_),
          turnServerRegistry_(registry.iceTurnServerRegistry_),
          endpointFactory_(registry.endpointFactory_),
          disposableFactory_(registry.disposableFactory_),
          logger_(registry.logger_),
          turnLogger_(registry.turnLogger_) {}

    // Runs when the last owner is gone, so no callback can lock its weak pointer any more and the
    // members are read without the mutex. The end callback is not called from here: a gathering
    // dropped by its media sections ends silently.
    ~ResolveHandler() override {
        if (timer_) {
            timer_->Stop();
        }
        for (const auto& resolver : resolvers_) {
            resolver->Close();
        }
        for (auto& entry : registrations_) {
            // The shared pointer makes the lambda copyable although the registrations are
            // move-only. The map's key still holds the socket here, which lets the registrations
            // be ended on its dispatcher.
            auto registrations =
                std::make_shared<std::vector<std::unique_ptr<disposable::IDisposable>>>(std::move(entry.second));
            entry.first->Post([registrations] { registrations->clear(); }, "IceServerRegistry::EndRegistrations");
        }
    }

    // One more URL to wait for.
    void AddPending() { pending_.fetch_add(1); }

    // One URL (or the call itself) is done.
    void Complete() {
        // fetch_sub returns the value before the subtraction, so 1 means this was the last. With
        // two URLs the count goes from 1 to 3, and the third Complete, whether from a URL or from
        // the call, ends the gathering.
        if (pending_.fetch_sub(1) == 1) {
            End();
        }
    }

    void End() {
        // The time-out and the last completion may come at the same moment; the exchange lets
        // exactly one of them through to the callback.
        if (ended_.exchange(true)) {
            return;
        }
        if (a_.onEnd) {
            a_.onEnd();
        }
    }

    // Called after the URLs are handed out and before the call's own Complete, so the gathering
    // cannot have ended by then. Without a server or a timer the gathering has no time limit and
    // ends by completions alone.
    void StartTimeout(std::chrono::microseconds timeout) {
        if (!a_.server) {
            return;
        }
        timer_ = a_.server->CreateTimer(timeout, "IceServerRegistry::GatheringTimeout");
        if (!timer_) {
            return;
        }
        // The handler owns the timer, so a strong pointer in the timer's callback would form a
        // cycle and keep both alive.
        const std::weak_ptr<ResolveHandler> weakSelf = shared_from_this();
        timer_->RegisterTimeoutHandler([weakSelf](const std::shared_ptr<environment::ITimer>&) {
            if (const auto self = weakSelf.lock()) {
                if (!self->ended_.load()) {
                    TAVRIN_LOG(self->logger_, Info) << "Gathering of server candidates timed out";
                }
                // The time-out does not cancel resolvers or registrations, so candidates found
                // later are still reported through onCandidate.
                self->End();
            }
        });
        timer_->Start();
    }

    // False when the URL's host is handed to no resolver (the URL is then already complete).
    bool Resolve(const std::shared_ptr<Url>& url) {
        auto resolver = a_.server ? a_.server->CreateResolver() : nullptr;
        if (!resolver) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
                << "Unable to create a resolver for url [" << url->text << "]";
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            resolvers_.push_back(resolver);
        }
        // Counted before the resolver starts, since its callback may run at once on another thread
        // and give the count back.
        AddPending();
        const std::weak_ptr<ResolveHandler> weakSelf = shared_from_this();
        resolver->Resolve(
            url->host, kResolveTimeout,
            [weakSelf, url](const std::vector<std::shared_ptr<network::IpAddress>>& addresses) {
                if (const auto self = weakSelf.lock()) {
                    self->HandleIceServerAddressResolve(*url, addresses);
                }
            },
            [weakSelf, url](const std::string& error) {
                if (const auto self = weakSelf.lock()) {
                    TAVRIN_LOG(self->logger_, Warn)
                        << "Failed to resolve host [" << url->host << "] with error [" << error << "]";
                    // A failed host counts as done, otherwise it would hold back the end until the
                    // time-out.
                    self->Complete();
                }
            });
        return true;
    }

private:
    // Counts the sockets of one URL that are still working; the URL completes with the last.
    class UrlWork {
    public:
        UrlWork(const std::shared_ptr<ResolveHandler>& gathering, size_t sockets)
            : gathering_(gathering), remaining_(sockets) {}
        void SocketDone() {
            if (remaining_.fetch_sub(1) == 1) {
                if (const auto gathering = gathering_.lock()) {
                    gathering->Complete();
                }
            }
        }

    private:
        std::weak_ptr<ResolveHandler> gathering_;
        std::atomic<size_t> remaining_;
    };

    // A registration with a socket's STUN server manager, ended on that socket's dispatcher like the
    // manager's other work.
    void Keep(const std::shared_ptr<network::ISocketReaderWriter>& socket,
              std::unique_ptr<disposable::IDisposable> registration) {
        std::lock_guard<std::mutex> lock(mutex_);
        registrations_[socket].push_back(std::move(registration));
    }

    // Fans one resolved URL out to the local sockets. With two sockets the UrlWork starts at 2,
    // and the URL's Complete follows the second SocketDone. An empty address list still goes to
    // every socket, so completion follows the ordinary path.
    void HandleIceServerAddressResolve(const Url& url,
                                       const std::vector<std::shared_ptr<network::IpAddress>>& addresses) {
        if (a_.mediaBySocket.empty()) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
                << "Expected to have media and socket ids, but had none";
            Complete();
            return;
        }
        const auto work = std::make_shared<UrlWork>(shared_from_this(), a_.mediaBySocket.size());
        if (url.scheme == IceServerSchemeType::kTurn) {
            TAVRIN_LOG(turnLogger_, Info)
                << "Setting up TURN connection for following addresses [" << JoinAddresses(addresses) << "] and port ["
                << url.port.GetValue() << "] resolved from [" << url.text << "]";
        }
        const std::weak_ptr<ResolveHandler> weakSelf = shared_from_this();
        for (const auto& entry : a_.mediaBySocket) {
            const auto socket = entry.first;
            // Servers are registered on the socket's own dispatcher, where their answers are handled; the
            // resolver's thread only hands the work over.
            socket->Post(
                [weakSelf, socket, url, addresses, work] {
                    // When the gathering is gone nobody waits for this URL any more, so there is
                    // no count left to settle.
                    const auto self = weakSelf.lock();
                    if (!self) {
                        return;
                    }
                    // kStuns and kTurns were filtered out before resolving, so what is not kStun
                    // here is kTurn.
                    if (url.scheme == IceServerSchemeType::kStun) {
                        self->RegisterStunServers(socket, url, addresses, work);
                    } else {
                        self->RegisterTurnServers(socket, url, addresses, work);
                    }
                },
                "IceServerRegistry::RegisterServers");
        }
    }

    static std::string JoinAddresses(const std::vector<std::shared_ptr<network::IpAddress>>& addresses) {
        std::ostringstream text;
        for (size_t index = 0; index < addresses.size(); ++index) {
            text << (index == 0 ? "" : ", ") << *addresses[index];
        }
        return text.str();
    }

    // The sockets asked for come from this same map, which is const after construction, so at()
    // finds them and no lock is needed.
    const std::vector<std::weak_ptr<protocol::sdp::SdpMedia>>& MediasOf(
        const std::shared_ptr<network::ISocketReaderWriter>& socket) const {
        return a_.mediaBySocket.at(socket);
    }

    // Sets up the URL's servers on one socket: listeners first, then the servers, then the signal
    // that no more will follow. With listeners added later, an early answer could be missed. The
    // URL's transport is not used here, since STUN endpoints are always UDP.
    void RegisterStunServers(const std::shared_ptr<network::ISocketReaderWriter>& socket, const Url& url,
                             const std::vector<std::shared_ptr<network::IpAddress>>& addresses,
                             const std::shared_ptr<UrlWork>& work) {
        std::shared_ptr<protocol::stun::StunServerManager> manager;
        if (!a_.managers ||
            !a_.managers->stunServerManagersBySocketId->TryGetManager(socket->GetSocketId(), &manager)) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to get a stun server manager for [" << socket->GetSocketId() << "]");
            work->SocketDone();
            return;
        }
        const std::weak_ptr<ResolveHandler> weakSelf = shared_from_this();
        // Shared by this listener's calls and separate for each socket and URL, so one address
        // seen through two sockets is still reported for both.
        const auto reported = std::make_shared<std::set<std::string>>();
        Keep(socket,
             manager->serverAddressDiscoveredEvent->AddListener(
                 [weakSelf, socket, reported](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                              const std::shared_ptr<network::IpAddress>& address,
                                              const network::Port& port) {
                     const auto self = weakSelf.lock();
                     if (!self) {
                         return false;
                     }
                     // Keep-alive answers repeat the address: each is a candidate once.
                     if (!reported->insert(address->ToString() + " " + std::to_string(port.GetValue())).second) {
                         return true;
                     }
                     // For STUN the local endpoint fills the last address and port of the
                     // callback; for TURN the mapped address takes that place.
                     const auto& local = pair->GetLocalEndpoint();
                     for (const auto& media : LiveMedias(self->MediasOf(socket))) {
                         self->a_.onCandidate(pair, IceServerSchemeType::kStun, address, port, local->GetIpAddress(),
                                              local->GetPort(), media);
                     }
                     return true;
                 },
                 ""));
        Keep(socket, manager->allServerAddressesDiscoveredEvent->AddListener(
                         [work]() {
                             work->SocketDone();
                             return false;
                         },
                         ""));
        for (const auto& address : addresses) {
            // Addresses the socket cannot reach are skipped; if all are, the signal below is still
            // sent with no server registered.
            if (!socket->CanSendToAddress(address)) {
                continue;
            }
            const auto endpoint = endpointFactory_->CreateEndpoint(address, url.port, network::ProtocolType::kUdp);
            const network::LocalSocketIdAndRemoteAddress key(socket->GetSocketId(), endpoint);
            const auto stunServer = url.credentials ? stunServerFactory_->CreateStunServer(*url.credentials, key)
                                                    : stunServerFactory_->CreateStunServer(key);
            Keep(socket, manager->RegisterStunServer(stunServer));
        }
        manager->SignalRegistrationComplete();
    }

    // Starts one set-up per resolved address and reports the socket done when the last has
    // finished. Unlike for STUN, the URL's transport decides between UDP and TCP, and credentials
    // are required.
    void RegisterTurnServers(const std::shared_ptr<network::ISocketReaderWriter>& socket, const Url& url,
                             const std::vector<std::shared_ptr<network::IpAddress>>& addresses,
                             const std::shared_ptr<UrlWork>& work) {
        if (!url.credentials) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
                << "Credentials need to be set, but they weren't";
            work->SocketDone();
            return;
        }
        // One completion per socket, after every set-up of the socket has answered or failed.
        const auto remaining = std::make_shared<std::atomic<size_t>>(1);
        // The initial 1 belongs to this method. With two addresses the count rises to 3, each
        // answer or failure takes one off, and the done() after the loop takes the last or leaves
        // it to a late answer. With no addresses that done() completes the socket right away.
        const auto done = [work, remaining] {
            if (remaining->fetch_sub(1) == 1) {
                work->SocketDone();
            }
        };
        const std::weak_ptr<ResolveHandler> weakSelf = shared_from_this();
        // Shared by all addresses of the URL on this socket. The mutex travels with the set
        // because the callbacks outlive this method.
        const auto reported = std::make_shared<std::pair<std::mutex, std::set<std::string>>>();
        for (const auto& address : addresses) {
            const auto endpoint = endpointFactory_->CreateEndpoint(address, url.port, url.transport);
            remaining->fetch_add(1);
            // One set-up may report its end more than once, for example through its listener and
            // through the false result below; only the first report may lower the count, or the
            // socket would be done too early.
            const auto once = std::make_shared<std::atomic<bool>>(false);
            const auto onDone = [done, once] {
                if (!once->exchange(true)) {
                    done();
                }
            };
            const bool setUp = turnServerRegistry_->SetupTurnServer(
                a_.server, a_.socketRegistry, socket, a_.ipAddressFilter, a_.managers, a_.stunConnectionCollection,
                a_.dtlsContextManager,
                [weakSelf, socket, reported](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                             const std::shared_ptr<network::IpAddress>& relayedAddress,
                                             const network::Port& relayedPort, network::ProtocolType transport,
                                             const std::shared_ptr<network::IpAddress>& mappedAddress,
                                             const network::Port& mappedPort) {
                    const auto self = weakSelf.lock();
                    if (!self) {
                        return;
                    }
                    {
                        // A renewed allocation is announced again: each relayed address is a candidate once.
                        std::lock_guard<std::mutex> lock(reported->first);
                        if (!reported->second
                                 .insert(relayedAddress->ToString() + " " + std::to_string(relayedPort.GetValue()))
                                 .second) {
                            return;
                        }
                    }
                    // The lock is released before the callbacks run, so they cannot deadlock on
                    // it.
                    for (const auto& media : LiveMedias(self->MediasOf(socket))) {
                        self->a_.onCandidate(pair, IceServerSchemeType::kTurn, relayedAddress, relayedPort,
                                             mappedAddress, mappedPort, media);
                    }
                    TAVRIN_LOG(self->turnLogger_, Info)
                        << "Successfully connected to TURN connection for [" << (pair ? pair->GetName() : "N/A")
                        << "] mapping to [[" << TransportText(transport) << "] " << relayedAddress->ToString() << ":"
                        << relayedPort.GetValue() << "]";
                },
                onDone, MediasOf(socket), endpoint, url.credentials);
            if (!setUp) {
                onDone();
            }
        }
        // Kept after the loop so that a quick answer for the first address cannot complete the
        // socket while others are still to start.
        done();
    }

    const Arguments a_;
    const std::shared_ptr<const protocol::stun::StunServerFactory> stunServerFactory_;
    const std::shared_ptr<IIceTurnServerRegistry> turnServerRegistry_;
    const std::shared_ptr<const network::IEndpointFactory> endpointFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<logging::Logger> turnLogger_;
    // The call itself holds one until it has handed out every URL.
    std::atomic<int> pending_{1};
    std::atomic<bool> ended_{false};
    std::shared_ptr<environment::ITimer> timer_;
    // Guards resolvers_ and registrations_.
    std::mutex mutex_;
    std::vector<std::shared_ptr<network::IResolver>> resolvers_;
    // Keyed by socket so that the registrations of each can be ended on its own dispatcher.
    std::unordered_map<
        std::shared_ptr<network::ISocketReaderWriter>, std::vector<std::unique_ptr<disposable::IDisposable>>,
        protocol::sdp::SocketReaderWriterBySocketIdHash, protocol::sdp::SocketReaderWriterBySocketIdEquals>
        registrations_;
};

// logger must not be null: its key and its reduction setting are read to create the separate TURN
// logger.
IceServerRegistry::IceServerRegistry(const std::shared_ptr<const protocol::stun::StunServerFactory>& stunServerFactory,
                                     const std::shared_ptr<IIceTurnServerRegistry>& iceTurnServerRegistry,
                                     const std::shared_ptr<const network::IEndpointFactory>& endpointFactory,
                                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                     const std::shared_ptr<logging::Logger>& logger,
                                     std::chrono::microseconds gatheringTimeout)
    : stunServerFactory_(stunServerFactory),
      iceTurnServerRegistry_(iceTurnServerRegistry),
      endpointFactory_(endpointFactory),
      disposableFactory_(disposableFactory),
      logger_(logger),
      turnLogger_(std::make_shared<logging::Logger>("TURN", logger->GetKey(), logger->IgnoresKeyReduction())),
      gatheringTimeout_(gatheringTimeout) {}

// True means the gathering started, or that there were no servers to ask; false means that no
// media section was alive or no URL reached a resolver. In the empty and false cases
// onEndOfCandidateRetrieval is not called, so the caller must act on the result. In the started
// case the callback may run before this method returns.
bool IceServerRegistry::TryRegisterRemoteServers(
    const std::vector<RtcIceServer>& iceServers, const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
    const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<SocketRegistry>& socketRegistry, const std::shared_ptr<network::IServer>& server,
    const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter, const MediaBySocketMap& mediaBySocket,
    const CandidateCallback& onCandidate, const EndOfCandidatesCallback& onEndOfCandidateRetrieval) {
    if (iceServers.empty()) {
        return true;
    }
    ResolveHandler::Arguments arguments{managers,
                                        stunConnectionCollection,
                                        dtlsContextManager,
                                        socketRegistry,
                                        server,
                                        ipAddressFilter,
                                        mediaBySocket,
                                        onCandidate,
                                        onEndOfCandidateRetrieval};
    const auto gathering = std::make_shared<ResolveHandler>(std::move(arguments), *this);
    // The media sections keep the gathering in force; the last one gone ends it.
    const disposable::DisposableWrapper<> wrapper(gathering);
    size_t holders = 0;
    for (const auto& entry : mediaBySocket) {
        for (const auto& media : LiveMedias(entry.second)) {
            media->AddDisposableRegistration(wrapper.Clone());
            ++holders;
        }
    }
    if (holders == 0) {
        // No socket to gather on.
        return false;
    }

    bool anyResolving = false;
    for (const auto& iceServer : iceServers) {
        boost::optional<protocol::sdp::IceCredentials> credentials;
        // A username without a credential, or the reverse, counts as no credentials at all.
        if (iceServer.username && iceServer.credential) {
            protocol::sdp::IceCredentials value;
            value.isSet = true;
            value.username = *iceServer.username;
            value.password = *iceServer.credential;
            credentials = std::move(value);
        }
        for (const auto& text : iceServer.urls) {
            RtcIceServerUrl parsed;
            if (!RtcIceServerUtilities::TryParseUrl(text, &parsed)) {
                TAVRIN_LOG(logger_, Warn) << "Unable to parse url [" << text << "]";
                continue;
            }
            if (parsed.scheme == IceServerSchemeType::kStuns || parsed.scheme == IceServerSchemeType::kTurns) {
                TAVRIN_LOG(logger_, Warn) << "We don't currently handle "
                                          << (parsed.scheme == IceServerSchemeType::kStuns ? "stuns" : "turns")
                                          << " addresses [" << text << "]";
                continue;
            }
            if (parsed.scheme == IceServerSchemeType::kTurn && !iceTurnServerRegistry_) {
                TAVRIN_LOG(logger_, Warn) << "TURN servers are not supported here [" << text << "]";
                continue;
            }
            std::string host;
            boost::optional<unsigned int> port;
            // A port, when given, must lie in 1 to 65535: 0 and 65536 are refused, and the cast to
            // 16 bits below then loses nothing. A missing port is accepted and becomes 3478.
            if (!network::NetworkUtilities::TryParseSocketAddress(parsed.socketAddress, &host, &port) ||
                (port && (*port == 0 || *port > 65535))) {
                TAVRIN_LOG(logger_, Warn) << "Unable to parse socketAddress [" << parsed.socketAddress << "]";
                continue;
            }
            const auto url = std::make_shared<ResolveHandler::Url>(
                ResolveHandler::Url{text, host, port ? network::Port(static_cast<uint16_t>(*port)) : kDefaultServerPort,
                                    parsed.transport, parsed.scheme, credentials});
            // Resolve stands on the left so that it is called for every URL; the other way round,
            // the first success would short-circuit the rest.
            anyResolving = gathering->Resolve(url) || anyResolving;
        }
    }
    if (!anyResolving) {
        return false;
    }
    // In this order timer_ is set before the gathering can end; hosts that resolved during the
    // loop could not end it, because the call still held its count.
    gathering->StartTimeout(gatheringTimeout_);
    gathering->Complete();
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
