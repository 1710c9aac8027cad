/*
 * Builds a working ICE stack around one socket and keeps each part reachable for tests. Reads from
 * the socket go through the message handler manager to the handlers, which share the password,
 * candidate, server and connection managers with the pingers. New connections reach the
 * collection, which the selection strategy reads and whose event fills finishedHandshakes. Call
 * SetRemoteCredentials before AddRemoteCandidate, and StartPinging after the candidates and
 * servers are added.
 */
#include "ProtocolTest/Stun/IceTestAgent.h"

#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

// The parts are built from the bottom up, since each takes the earlier ones as arguments:
// factories, then managers, then the dispatch, then the selection. Inside the body, socket and
// timeProvider name the parameters, which hold the same pointers as the members.
IceTestAgent::IceTestAgent(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                           const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                           const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::string& localUfrag,
                           const std::string& localPassword,
                           const std::shared_ptr<ITurnMessageHandler>& turnMessageHandler)
    : socket(socket),
      timeProvider(timeProvider),
      timerFactory(timerFactory),
      logger(std::make_shared<logging::Logger>("IceTest", boost::none, false)),
      localUfrag_(localUfrag),
      localPassword_(localPassword) {
    trackerFactory = std::make_shared<const StunRequestMessageTrackerFactory>();
    candidateFactory = std::make_shared<const StunCandidateFactory>();
    connectionCandidateFactory = std::make_shared<const StunConnectionCandidateFactory>(timeProvider, trackerFactory);
    connectionFactory =
        std::make_shared<const StunConnectionFactory>(timeProvider, trackerFactory, threading.eventHandlerFactory);
    serverFactory = std::make_shared<const StunServerFactory>(timeProvider, trackerFactory);
    dispatchingDisposableFactory = std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(
        threading.disposableFactory, threading.dispatcherFactory);
    handshakeHandler = StunIceHandshakeHandlerFactory(codec.bufferFactory, codec.messageFactory, codec.writerFactory,
                                                      timeProvider, threading.disposableFactory)
                           .CreateStunIceHandshakeHandler(logger);
    // This one collection is shared by the connection manager, the listener below and the
    // selection strategy, so all three work on the same connections.
    collection = std::make_shared<StunConnectionCollection>(threading.eventHandlerFactory);
    connectionManager = std::make_shared<StunConnectionManager>(
        socket->GetSocketId(), collection, threading.disposableFactory, threading.eventHandlerFactory);
    candidateManager =
        std::make_shared<StunConnectionCandidateManager>(threading.eventHandlerFactory, threading.disposableFactory);
    serverManager =
        std::make_shared<StunServerManager>(threading.eventHandlerFactory, threading.disposableFactory, logger);
    const StunPasswordManagerFactory passwordFactory(threading.eventHandlerFactory, threading.disposableFactory);
    localPasswords = passwordFactory.CreateStunPasswordManager(StunLocalRemoteType::kLocal);
    remotePasswords = passwordFactory.CreateStunPasswordManager(StunLocalRemoteType::kRemote);
    // The local password is known from the start, while the remote one arrives later through
    // SetRemoteCredentials. What AddPassword returns is kept, because the entry is meant to last
    // until the destructor releases it.
    registrations_.push_back(localPasswords->AddPassword(localUfrag, localPassword));

    const auto messageReaders = std::make_shared<parsing::StunMessageReaderFactory>(
        codec.headerReader, codec.messageFactory, codec.attributeReaderFactory);
    // The readers are set up for datagram framing, so the socket given to the agent should deliver
    // whole datagrams, not a byte stream.
    const auto readerFactory = std::make_shared<const parsing::StunBufferedMessageReaderFactory>(
        codec.headerReader, messageReaders, codec.bufferFactory, parsing::StunTransportFraming::kDatagram);
    // The TURN handler is passed on as it came, and it is null when the test gives none.
    const auto handlerFactory = std::make_shared<StunMessageHandlerFactory>(
        handshakeHandler, turnMessageHandler, connectionManager, candidateManager, serverManager, localPasswords,
        remotePasswords, candidateFactory, connectionFactory, timeProvider, threading.eventHandlerFactory,
        dispatchingDisposableFactory, threading.disposableFactory, logger);
    messageHandlerManager =
        std::make_shared<StunMessageHandlerManager>(handlerFactory, localPasswords, remotePasswords, candidateManager,
                                                    readerFactory, threading.disposableFactory, logger);
    // The socket's callback holds only a weak pointer, so the registration does not keep the
    // manager alive. The destructor drops the manager before it releases the registrations, and a
    // read that arrives in between finds null and is reported as not handled.
    const std::weak_ptr<StunMessageHandlerManager> weakManager = messageHandlerManager;
    registrations_.push_back(socket->RegisterReadEventHandler(
        [weakManager](const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&& data,
                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
            const auto manager = weakManager.lock();
            if (manager == nullptr) {
                return false;
            }
            // The outcome of TryHandleRead is not passed on: once the manager is reached, the read
            // is reported as handled.
            manager->TryHandleRead(reader, std::move(data), pair);
            return true;
        }));
    // This listener and the next capture the agent itself, so both registrations have to end
    // before the vectors they fill are destroyed. The destructor body sees to that.
    registrations_.push_back(collection->newStunConnectionEvent->AddListener(
        [this](const std::shared_ptr<StunConnection>& connection,
               const std::shared_ptr<network::ISocketReaderWriter>&) {
            finishedHandshakes.push_back(connection);
            return true;
        },
        "test"));
    registrations_.push_back(serverManager->serverAddressDiscoveredEvent->AddListener(
        [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
               const std::shared_ptr<network::IpAddress>& address, const network::Port& port) {
            // Address and port are added together, so the same position in both vectors belongs to
            // one report.
            discoveredAddresses.push_back(address);
            discoveredPorts.push_back(port.GetValue());
            return true;
        },
        "test"));
    timeSeriesRegistry = std::make_shared<statistics::TimeSeriesRegistry>(socket, threading.disposableFactory,
                                                                          dispatchingDisposableFactory);
    // The strategy chooses among the connections of the shared collection, and the provider below
    // puts that choice to use for the RTP component.
    selection = std::make_shared<ActiveStunConnectionSelectionStrategy>(
        timeProvider, std::make_shared<const StunConnectionPriorityCalculator>(logger), collection, logger);
    provider = std::make_shared<ActiveStunConnectionProvider>(sdp::SdpCandidateAttributeComponentIdType::kRtp,
                                                              selection, logger);
}

// Takes the stack down from the top: first the pingers, which use nearly all the other parts, then
// the selection, then the dispatch, and last the registrations. The managers are still alive at
// that point, as they are members and outlast this body.
IceTestAgent::~IceTestAgent() {
    pingManager.reset();
    provider.reset();
    selection.reset();
    messageHandlerManager.reset();
    // Passwords and candidates go before their managers report what is left.
    for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it) {
        // Newest first: pairs and servers added by the test go before the listeners and the read
        // handler, and the local password goes last. Clearing the vector would not promise this
        // order.
        it->reset();
    }
}

// A second call adds another password and leaves the earlier one registered, while
// RemoteCredentials returns the latest pair only.
void IceTestAgent::SetRemoteCredentials(const std::string& remoteUfrag, const std::string& remotePassword) {
    remoteUfrag_ = remoteUfrag;
    remotePassword_ = remotePassword;
    registrations_.push_back(remotePasswords->AddPassword(remoteUfrag, remotePassword));
}

sdp::IceCredentials IceTestAgent::LocalCredentials() const {
    sdp::IceCredentials credentials;
    credentials.isSet = true;
    credentials.username = localUfrag_;
    credentials.password = localPassword_;
    return credentials;
}

// Until SetRemoteCredentials is called, the name and password are empty although isSet is true.
sdp::IceCredentials IceTestAgent::RemoteCredentials() const {
    sdp::IceCredentials credentials;
    credentials.isSet = true;
    credentials.username = remoteUfrag_;
    credentials.password = remotePassword_;
    return credentials;
}

std::shared_ptr<StunConnectionCandidate> IceTestAgent::AddRemoteCandidate(
    const std::shared_ptr<network::IEndpoint>& remote, uint32_t priority) {
    // Both sets of credentials are read at this moment, so a later SetRemoteCredentials does not
    // go through this call again for pairs already added.
    const auto candidate = candidateFactory->CreateStunCandidate(
        StunCandidateOrigin::kApplication, sdp::SdpCandidateAttributeCandidateType::kHost,
        {sdp::SdpCandidateAttributeComponentIdType::kRtp}, LocalCredentials(), RemoteCredentials(), remote, priority);
    // The candidate describes the peer's address alone; joining it with the id of this agent's
    // socket makes the pair that can be checked.
    const auto pair = connectionCandidateFactory->CreateStunConnectionCandidate(
        candidate, network::LocalSocketIdAndRemoteAddress(socket->GetSocketId(), remote));
    // The registration is held until the agent is destroyed, so a pair cannot be withdrawn earlier
    // through this class.
    registrations_.push_back(candidateManager->RegisterStunConnectionCandidate(pair));
    return pair;
}

// The server is tied to this agent's socket id and registered with the manager whose event fills
// discoveredAddresses and discoveredPorts.
std::shared_ptr<StunServer> IceTestAgent::AddStunServer(const std::shared_ptr<network::IEndpoint>& server) {
    const auto stunServer =
        serverFactory->CreateStunServer(network::LocalSocketIdAndRemoteAddress(socket->GetSocketId(), server));
    registrations_.push_back(serverManager->RegisterStunServer(stunServer));
    return stunServer;
}

void IceTestAgent::StartPinging() {
    const auto builderFactory =
        std::make_shared<const statistics::TimeSeriesBuilderFactory>(timeProvider, timeSeriesRegistry, "");
    // The pingers get the same handshake handler and managers as the incoming dispatch, so
    // requests sent here and answers read there meet in shared state. A second call builds the new
    // manager before the old one is released; call StopPinging first if the two must not overlap.
    pingManager = StunPingManagerFactory(connectionFactory, timeProvider,
                                         std::make_shared<const statistics::PointFactory>(timeProvider),
                                         threading.disposableFactory)
                      .CreateStunPingManager(socket, timerFactory, handshakeHandler, candidateManager,
                                             connectionManager, serverManager, builderFactory, logger);
}

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
