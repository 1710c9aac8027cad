/*
 * Drives the builder that assembles a thread-safe peer connection, and checks how it picks an id,
 * a server, a shared UDP socket and a statistics namespace, and how it reports a build that cannot
 * be done. Builders come from a real factory with a real id generator and server provider, while
 * the servers are fakes that run work inline and the last step is a connection factory that only
 * records its arguments. Tests read the outcome from the recorded calls, the list of created
 * servers and the captured log lines. The builds that succeed here first register a shared socket
 * proxy on a server with the same underlying dispatcher id.
 */
#include "Webrtc/RtcPeerConnectionBuilder.h"
#include "Webrtc/RtcPeerConnectionBuilderFactory.h"

#include "Common/Network/ConnectionManager.h"
#include "Common/Network/IServerFactory.h"
#include "Common/Network/ServerProvider.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "WebrtcTest/MockIceAgent.h"
#include "WebrtcTest/MockRtcPeerConnection.h"

#include "../SharedSocketTestConnection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <boost/optional/optional_io.hpp>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace {

using testing::NiceMock;
using testing::Return;

// A server that runs work inline and keeps its shared sockets in a real connection manager; it
// creates no sockets of its own.
class FakeServer final : public network::IServer {
public:
    FakeServer(const boost::optional<DispatcherTagType>& tag,
               const std::shared_ptr<network::ConnectionManager>& connections)
        : tag_(tag), connections_(connections) {}
    // The tests match this text literally in logs and exceptions: tag 5 prints FakeServer[5], and
    // a server without a tag prints FakeServer[N/A].
    void Print(std::ostream* stream) const override {
        *stream << "FakeServer[" << (tag_ ? std::to_string(*tag_) : std::string("N/A")) << "]";
    }
    // The work finishes on the caller's stack before this returns, so a test needs no second
    // thread and no queue to pump before it looks at the result.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    // Claims every calling thread as its own, which fits the inline execution above.
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    // Falls back to the server's own address, so two fakes differ unless a test gives them the
    // same id. The builder compares this value with the socket's dispatcher id and refuses the
    // build when they differ.
    const void* GetUnderlyingDispatcherId() const override { return underlyingId ? underlyingId : this; }
    bool TryCreateUdpSocket(const std::shared_ptr<network::IpAddress>&, const network::UdpSocketOptions&,
                            std::shared_ptr<network::ISocket>*) override {
        // Counts the request and then fails without touching the output pointer, so a test can
        // tell a build that tried to open a socket from one that took a registered one.
        ++udpSocketRequests;
        return false;
    }
    bool TryCreateUdpSocket(const std::shared_ptr<network::IpAddress>&, const network::Port&,
                            const network::UdpSocketOptions&, std::shared_ptr<network::ISocket>*) override {
        // Both overloads feed the same counter, so the expected count holds whichever of them the
        // builder calls.
        ++udpSocketRequests;
        return false;
    }
    // Shared sockets registered through this manager are the ones a reusing build finds. The TCP
    // and acceptor counterparts below return null.
    std::shared_ptr<network::ConnectionManager> GetUdpSocketConnectionManager() const override { return connections_; }
    void Start() override {}
    void WaitOnExit() override {}
    void Stop() override {}
    bool IsRunning() const override { return true; }
    std::shared_ptr<threading::IFuture<void>> GetAllDestructionFutures() const override { return nullptr; }
    std::unique_ptr<disposable::IDisposable> RegisterServerShutdownHandler(const ShutdownHandlerType&) override {
        return nullptr;
    }
    boost::optional<DispatcherTagType> GetDispatcherTag() const override { return tag_; }
    std::shared_ptr<threading::WorkloadMeter> GetWorkloadMeter() const override { return nullptr; }
    std::shared_ptr<network::ConnectionManager> GetTcpSocketConnectionManager() const override { return nullptr; }
    std::shared_ptr<network::ConnectionManager> GetAcceptorConnectionManager() const override { return nullptr; }
    bool TryCreateTcpSocket(const std::shared_ptr<network::IpAddress>&, const network::Port&,
                            const network::TcpSocketOptions&, std::shared_ptr<network::ISocket>*) override {
        return false;
    }
    std::shared_ptr<network::IAcceptor> CreateAcceptor(const std::shared_ptr<network::IpAddress>&, const network::Port&,
                                                       const network::TcpSocketOptions&) override {
        return nullptr;
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds&, const std::chrono::microseconds&,
                                                     const char*) override {
        return nullptr;
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds&, const char*) override {
        return nullptr;
    }
    std::shared_ptr<network::IResolver> CreateResolver() const override { return nullptr; }
    std::shared_ptr<threading::IDispatcher> CreateStrandBasedDispatcher() override { return nullptr; }

    // Public so that a test can line it up with a proxy or break the match on purpose. It is only
    // compared and printed as an address, not dereferenced; null selects the server's own address.
    const void* underlyingId = nullptr;
    // Stands at 1 after the first build of the server choice test and must still be 1 after the
    // reusing build that follows.
    int udpSocketRequests = 0;

private:
    // An empty tag is a legal state of the fake; one test uses it to provoke the builder's
    // complaint about a server without a dispatcher tag.
    const boost::optional<DispatcherTagType> tag_;
    const std::shared_ptr<network::ConnectionManager> connections_;
};

// Makes the provider's servers and keeps a strong reference to each. The provider returns them
// wrapped in a decorator, so this list is how a test reaches the bare fake, its counter and its
// connection manager.
class FakeServerFactory final : public network::IServerFactory {
public:
    explicit FakeServerFactory(std::shared_ptr<threading::FutureFactory> futures) : futures_(std::move(futures)) {}
    std::shared_ptr<network::IServer> CreateServer(
        const boost::optional<network::IServer::DispatcherTagType>& tag) const override {
        // Every server gets a connection manager of its own, so a proxy registered on one server
        // is not found through another.
        auto server =
            std::make_shared<FakeServer>(tag, std::make_shared<network::ConnectionManager>(futures_, nullptr, nullptr));
        // The interface makes this method const, which is why the mutex and the list it guards are
        // mutable.
        std::lock_guard<std::mutex> lock(mutex_);
        created_.push_back(server);
        return server;
    }
    // Returns a copy made under the lock. The copy does not grow with later servers, so a test has
    // to call this again after each build it wants to check.
    std::vector<std::shared_ptr<FakeServer>> Created() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return created_;
    }

private:
    const std::shared_ptr<threading::FutureFactory> futures_;
    mutable std::mutex mutex_;
    mutable std::vector<std::shared_ptr<FakeServer>> created_;
};

// Records what the builder hands over and answers with a prepared connection.
class RecordingConnectionFactory : public IRtcPeerConnectionFactory {
public:
    // Succeeds on every call and leaves the error string alone. A failed build with no recorded
    // call therefore stopped in the builder, before the connection was requested.
    bool TryCreatePeerConnection(
        const boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>>&, std::uint64_t id,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const WebrtcSocketFactories>& socketFactories,
        const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& builderFactory,
        const std::shared_ptr<const statistics::TimeSeriesRegistry>& registry,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId>&, const std::shared_ptr<IIceAgent>& iceAgent,
        const boost::optional<StreamingSourceMapping>&, const boost::optional<std::shared_ptr<IMediaStreamDecorator>>&,
        network::IServer::DispatcherTagType tag, const std::shared_ptr<SharedSocketProxy>& proxy,
        const std::shared_ptr<logging::Logger>& logger, std::unique_ptr<disposable::IDisposable> disposable,
        std::shared_ptr<IRtcPeerConnection>* connection, std::string*) const override {
        Call call;
        call.id = id;
        call.timerFactory = timerFactory;
        // Read without a null check, as is the time series builder factory below, so the builder
        // has to supply both.
        call.udpSocketFactory = socketFactories->udpSocketFactory;
        call.builderFactory = builderFactory.get();
        call.statisticsNamespace = timeSeriesBuilderFactory->GetLookupKeyPrefix().GetSeriesNamespace();
        // The RTP factory is optional. When it is null the namespace stays none and the flag stays
        // false, which a test can tell apart from an empty namespace.
        if (rtpTimeSeriesBuilderFactory != nullptr) {
            call.rtpStatisticsNamespace = rtpTimeSeriesBuilderFactory->GetLookupKeyPrefix().GetSeriesNamespace();
            // Compares pointers: the RTP series must use the very registry passed to this call,
            // not merely one like it.
            call.rtpStatisticsShareTheRegistry = rtpTimeSeriesBuilderFactory->GetTimeSeriesRegistry() == registry;
        }
        call.iceAgent = iceAgent;
        call.tag = tag;
        call.proxy = proxy;
        call.logger = logger;
        // The handle belongs to this call and is destroyed with the parameter, so only its
        // presence can be recorded.
        call.hadDisposable = static_cast<bool>(disposable);
        calls.push_back(call);
        auto inner = std::make_shared<NiceMock<tavrin::webrtc::test::MockRtcPeerConnection>>();
        // Lets a test read the chosen id back through the finished connection instead of only from
        // the recorded call.
        ON_CALL(*inner, GetPeerConnectionId()).WillByDefault(Return(id));
        // Drops the handler and returns an empty registration, so this mock never reports that
        // negotiation is needed.
        ON_CALL(*inner, RegisterOnNegotiationNeededHandler(testing::_)).WillByDefault([](const auto&) {
            return std::unique_ptr<disposable::IDisposable>();
        });
        *connection = inner;
        return true;
    }

    // A snapshot of one request. Its shared pointers keep the arguments alive after the build, so
    // comparing them later is meaningful, whereas builderFactory is a borrowed pointer to an
    // object that the fixture owns.
    struct Call {
        std::uint64_t id = 0;
        std::shared_ptr<network::ITimerFactory> timerFactory;
        std::shared_ptr<network::IUdpSocketFactory> udpSocketFactory;
        const IRtcPeerConnectionBuilderFactory* builderFactory = nullptr;
        std::string statisticsNamespace;
        boost::optional<std::string> rtpStatisticsNamespace;
        bool rtpStatisticsShareTheRegistry = false;
        std::shared_ptr<IIceAgent> iceAgent;
        network::IServer::DispatcherTagType tag = 0;
        std::shared_ptr<SharedSocketProxy> proxy;
        std::shared_ptr<logging::Logger> logger;
        bool hadDisposable = false;
    };
    // Holds the calls in build order, so index 1 is the second successful build. It is mutable
    // because the interface method that fills it is const.
    mutable std::vector<Call> calls;
};

// Wires one builder factory to the doubles above. Members are initialised in the order they are
// declared and before the constructor body runs, so one that is built from another, such as
// provider_ from serverFactory_, has to stay below it.
class RtcPeerConnectionBuilderTest : public testing::Test {
protected:
    RtcPeerConnectionBuilderTest() {
        // The fixture keeps its own references to connections_, ids_ and provider_, so tests can
        // look behind the factory at the same objects the builders use.
        factory_ = std::make_shared<RtcPeerConnectionBuilderFactory>(
            connections_, ids_, provider_, nullptr, nullptr, nullptr, nullptr, nullptr, disposables_,
            std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(threading_.disposableFactory,
                                                                                threading_.dispatcherFactory),
            events_, threading_.dispatcherFactory, logger_);
    }

    std::shared_ptr<RtcPeerConnectionBuilder> NewBuilder() {
        // The cast yields the concrete builder, which the tests need for calls such as
        // GetRtcSocketOptions. It would give null if the factory made some other type.
        return std::dynamic_pointer_cast<RtcPeerConnectionBuilder>(factory_->CreatePeerConnectionBuilder());
    }

    // An ICE agent on the given server; the build then needs no certificate.
    std::shared_ptr<NiceMock<tavrin::webrtc::test::MockIceAgent>> AgentOn(
        const std::shared_ptr<network::IServer>& server) {
        auto agent = std::make_shared<NiceMock<tavrin::webrtc::test::MockIceAgent>>();
        // The builder takes its server from the agent when one is set, so this answer decides
        // where such a build runs.
        ON_CALL(*agent, GetServer()).WillByDefault(Return(server));
        return agent;
    }

    // A shared socket proxy registered with the server, on the server's dispatcher.
    std::shared_ptr<SharedSocketProxy> RegisterProxy(const std::shared_ptr<FakeServer>& server) {
        auto proxy = sockets_.proxy;
        // Copies the proxy's dispatcher id to the server. Without this step the server would
        // answer with its own address and the builder would reject the pair as living on different
        // threads.
        server->underlyingId = proxy->GetUnderlyingDispatcherId();
        // The future passed along with the proxy stays pending, because nothing here fulfils its
        // promise. The promise is stored in promises_ so that it outlives this function.
        auto promise = threading_.futureFactory->CreatePromise<void>("");
        std::shared_ptr<threading::IFuture<void>> future = promise->GetFuture();
        promises_.push_back(promise);
        // This has to be EXPECT, since the ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(server->GetUdpSocketConnectionManager()->TryRegisterSharedSocket(proxy, future));
        return proxy;
    }

    // Each call creates a separate registry under the prefix "root". That gives the registry
    // comparison in the recorder its meaning: the RTP series must land in the registry of their
    // own build.
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> Statistics() {
        auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
            threading_.dispatcherFactory->CreateCallingThreadDispatcher(), threading_.disposableFactory, nullptr);
        return std::make_shared<statistics::TimeSeriesBuilderFactory>(std::make_shared<environment::TimeProvider>(),
                                                                      registry, "root");
    }

    tavrin::test::ThreadingTestServices threading_;
    test::SharedSocketServices sockets_;
    std::shared_ptr<disposable::DisposableFactory> disposables_ = std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<event::EventHandlerFactory> events_ = std::make_shared<event::EventHandlerFactory>(disposables_);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("BuilderTest", boost::none, true);
    std::shared_ptr<FakeServerFactory> serverFactory_ = std::make_shared<FakeServerFactory>(threading_.futureFactory);
    std::shared_ptr<network::ServerProvider> provider_ =
        std::make_shared<network::ServerProvider>(serverFactory_, threading_.disposableFactory);
    std::shared_ptr<RecordingConnectionFactory> connections_ = std::make_shared<RecordingConnectionFactory>();
    std::shared_ptr<RtcPeerConnectionIdGenerator> ids_ = std::make_shared<RtcPeerConnectionIdGenerator>();
    std::shared_ptr<RtcPeerConnectionBuilderFactory> factory_;
    // Keeps the promises from RegisterProxy alive until the fixture is destroyed.
    std::vector<std::shared_ptr<threading::IPromise<void>>> promises_;
};

// What counts is whether the reuse flag is present, not its value: a socket id together with an
// explicit false is refused just like one with true. Either setting alone is accepted, and so is
// neither.
TEST(RtcSocketOptionsTest, ASocketIdAndTheReuseFlagExcludeEachOther) {
    const network::SocketId id(network::ProtocolType::kUdp, network::Port(5000));
    std::ostringstream printedId;
    id.Print(&printedId);
    tavrin::test::CapturingLogSink logs;
    for (const bool reuse : {true, false}) {
        try {
            RtcSocketOptions options(3u, id, reuse);
            ADD_FAILURE() << "accepted both";
        } catch (const system::TavrinException& e) {
            // The flag is printed as a digit, so the pass with reuse set to true expects
            // "reuseSocket [1]" and the other pass expects "reuseSocket [0]".
            EXPECT_NE(std::string(e.what()).find("Either socketId [" + printedId.str() + "] or reuseSocket [" +
                                                 (reuse ? "1" : "0") + "] can be set, but not both"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_NO_THROW(RtcSocketOptions(boost::none, id, boost::none));
    EXPECT_NO_THROW(RtcSocketOptions(boost::none, boost::none, true));
    const RtcSocketOptions defaults;
    // An optional tests true when it holds a value, so this checks that all three are unset. An
    // explicit false in reuseSocket would fail here.
    EXPECT_FALSE(defaults.dispatcherTag || defaults.socketId || defaults.reuseSocket);
}

// The numbers follow one generator through the whole test. Three explicit requests from two
// builders take 0, 1 and 2, the direct call takes 3 and the build without an id takes 4. The build
// with id 1234 takes none, so the last call returns 5.
TEST_F(RtcPeerConnectionBuilderTest, BuildersOfOneFactoryShareTheIdSequenceAndAGivenIdIsKept) {
    auto first = NewBuilder();
    auto second = NewBuilder();
    // Starts at a value the sequence does not reach, so an output that was never written shows up
    // in the comparison.
    std::uint64_t a = 99, b = 99, c = 99;
    first->WithGeneratedRtcPeerConnectionId(&a);
    second->WithGeneratedRtcPeerConnectionId(&b);
    first->WithGeneratedRtcPeerConnectionId(&c);
    EXPECT_EQ(std::vector<std::uint64_t>({a, b, c}), std::vector<std::uint64_t>({0, 1, 2}));
    EXPECT_EQ(ids_->Next(), 3u);

    // A builder built without an id takes the next one; a given id leaves the generator alone.
    auto server = std::make_shared<FakeServer>(
        7u, std::make_shared<network::ConnectionManager>(threading_.futureFactory, nullptr, nullptr));
    // This server was made directly and not through the provider, so the builder can reach it only
    // through the ICE agent.
    RegisterProxy(server);
    std::shared_ptr<IRtcPeerConnection> connection;
    std::string error;
    auto generated = NewBuilder();
    generated->WithIceAgent(AgentOn(server)).WithTimeSeriesBuilderFactory(Statistics());
    // Asks for reuse so that the build takes the registered proxy. A request for a new socket
    // would fail, because the fake makes none.
    generated->WithRtcSocketOptions(std::make_shared<RtcSocketOptions>(boost::none, boost::none, true));
    ASSERT_TRUE(generated->TryBuildThreadSafeRtcPeerConnection(&connection, &error)) << error;
    EXPECT_EQ(connection->GetPeerConnectionId(), 4u);
    auto given = NewBuilder();
    given->WithRtcPeerConnectionId(1234).WithIceAgent(AgentOn(server)).WithTimeSeriesBuilderFactory(Statistics());
    given->WithRtcSocketOptions(std::make_shared<RtcSocketOptions>(boost::none, boost::none, true));
    ASSERT_TRUE(given->TryBuildThreadSafeRtcPeerConnection(&connection, &error)) << error;
    EXPECT_EQ(connection->GetPeerConnectionId(), 1234u);
    EXPECT_EQ(ids_->Next(), 5u);
    ASSERT_EQ(connections_->calls.size(), 2u);
    // Index 1 is the build with the given id, and its logger must be keyed by that same id.
    EXPECT_EQ(connections_->calls[1].logger->GetKey(), boost::optional<uint32_t>(1234u));
    EXPECT_EQ(connections_->calls[1].builderFactory, factory_.get());
    // The connection's RTP statistics sit below its own namespace and register with its registry.
    EXPECT_EQ(connections_->calls[1].rtpStatisticsNamespace,
              statistics::TimeSeriesLookupKey::AppendFragments(connections_->calls[1].statisticsNamespace, ""));
    EXPECT_TRUE(connections_->calls[1].rtpStatisticsShareTheRegistry);
}

// Server choice: a new server per build without options; the tag's server is found again on the
// connection's thread; reuse without a tag takes the first live server.
TEST_F(RtcPeerConnectionBuilderTest, ChoosesTheServerByTagOrReuseAndLogsTheChoice) {
    // Installed before the first build, because the messages about creating and choosing the
    // server are logged while that build runs.
    tavrin::test::CapturingLogSink logs;
    std::shared_ptr<IRtcPeerConnection> connection;
    std::string error;

    auto plain = NewBuilder();
    plain->WithRtcPeerConnectionId(1).WithTimeSeriesBuilderFactory(Statistics());
    // The test keeps this pointer so that it can check afterwards whether the builder changed the
    // caller's object.
    auto callerOptions = std::make_shared<RtcSocketOptions>();
    plain->WithRtcSocketOptions(callerOptions);
    EXPECT_FALSE(plain->TryBuildThreadSafeRtcPeerConnection(&connection, &error));
    // The fake server makes no sockets: the build stops at the socket.
    EXPECT_EQ(error, "Unable to register shared UDP Socket");
    ASSERT_EQ(serverFactory_->Created().size(), 1u);
    const auto first = serverFactory_->Created()[0];
    EXPECT_EQ(first->udpSocketRequests, 1);
    ASSERT_TRUE(plain->GetRtcSocketOptions()->dispatcherTag);
    EXPECT_EQ(plain->GetRtcSocketOptions()->dispatcherTag, first->GetDispatcherTag());
    // The chosen tag appears in the options the builder reports but not in the object passed in.
    // The caller can therefore use that object again without being tied to this server.
    EXPECT_FALSE(callerOptions->dispatcherTag);
    // The provider hands its servers out decorated.
    const std::string printed =
        "AllowDestructionServerDecorator[FakeServer[" + std::to_string(*first->GetDispatcherTag()) + "]]";
    EXPECT_TRUE(logs.Contains("PC[1]: Created new server: " + printed));
    EXPECT_TRUE(logs.Contains("PC[1]: Reusing server: " + printed));

    // Reusing the socket: the first live server and its first shared socket; no new socket.
    const auto proxy = RegisterProxy(first);
    auto reusing = NewBuilder();
    reusing->WithRtcPeerConnectionId(2).WithTimeSeriesBuilderFactory(Statistics()).WithIceAgent(AgentOn(first));
    reusing->WithRtcSocketOptions(std::make_shared<RtcSocketOptions>(boost::none, boost::none, true));
    ASSERT_TRUE(reusing->TryBuildThreadSafeRtcPeerConnection(&connection, &error)) << error;
    ASSERT_EQ(connections_->calls.size(), 1u);
    // A reference into the vector, valid only as long as no further build adds a call.
    const auto& call = connections_->calls[0];
    EXPECT_EQ(call.proxy, proxy);
    EXPECT_TRUE(call.hadDisposable);
    EXPECT_EQ(call.tag, *first->GetDispatcherTag());
    // These are the bare fake and not a decorated server, because the agent returns first itself.
    EXPECT_EQ(call.timerFactory, first);
    EXPECT_EQ(call.udpSocketFactory, first);
    // Still the one request from the first build: the reusing build asked for no socket, and the
    // next line shows that it created no server either.
    EXPECT_EQ(first->udpSocketRequests, 1);
    EXPECT_EQ(serverFactory_->Created().size(), 1u);
    EXPECT_TRUE(logs.Contains("PC[2]: Reusing shared socket: "));
    // The connection's namespace is the prefix of the given statistics with the connection id
    // appended, here "root" followed by "2".
    EXPECT_EQ(call.statisticsNamespace, statistics::TimeSeriesLookupKey::AppendFragments("root", "2"));
}

// These failures return false with a message instead of throwing. They stop before the connection
// factory is called and leave the output pointer null.
TEST_F(RtcPeerConnectionBuilderTest, ReportsEveryBuildThatCannotBeDone) {
    std::shared_ptr<IRtcPeerConnection> connection;
    std::string error;
    const network::SocketId unknown(network::ProtocolType::kUdp, network::Port(4321));
    std::ostringstream printedId;
    unknown.Print(&printedId);

    // A socket id that the chosen server does not know.
    auto bySocket = NewBuilder();
    bySocket->WithRtcPeerConnectionId(1).WithTimeSeriesBuilderFactory(Statistics());
    // Without a tag or an agent the builder gets its server from the provider. No socket was
    // registered there, so looking up port 4321 fails.
    bySocket->WithRtcSocketOptions(std::make_shared<RtcSocketOptions>(boost::none, unknown, boost::none));
    EXPECT_FALSE(bySocket->TryBuildThreadSafeRtcPeerConnection(&connection, &error));
    EXPECT_EQ(error, "Unable to get UDP Socket [" + printedId.str() + "]");

    // Socket and server on different threads.
    auto server = std::make_shared<FakeServer>(
        9u, std::make_shared<network::ConnectionManager>(threading_.futureFactory, nullptr, nullptr));
    RegisterProxy(server);
    const void* socketId = server->underlyingId;
    // Any address other than the proxy's would do. That of error is handy because it is unique and
    // can be repeated in the expected message.
    server->underlyingId = &error;
    auto mismatched = NewBuilder();
    mismatched->WithRtcPeerConnectionId(2).WithTimeSeriesBuilderFactory(Statistics()).WithIceAgent(AgentOn(server));
    mismatched->WithRtcSocketOptions(std::make_shared<RtcSocketOptions>(boost::none, boost::none, true));
    EXPECT_FALSE(mismatched->TryBuildThreadSafeRtcPeerConnection(&connection, &error));
    // The builder prints the ids as decimal integers, hence the conversion of both pointers
    // through uintptr_t.
    EXPECT_EQ(error, "Socket Dispatcher Id [" + std::to_string(reinterpret_cast<std::uintptr_t>(socketId)) +
                         "] needs to match Timer Factory Dispatcher Id [" +
                         std::to_string(reinterpret_cast<std::uintptr_t>(static_cast<const void*>(&error))) + "]");
    // Puts the proxy's id back, so that server and proxy agree again before the server goes out of
    // scope.
    server->underlyingId = socketId;
    EXPECT_TRUE(connections_->calls.empty());
    EXPECT_EQ(connection, nullptr);
}

// Unlike the failures above, a missing setting throws. The rows can reach those checks only if
// server and socket are found first, so the test prepares a server with tag 5 and registers a
// proxy on it.
TEST_F(RtcPeerConnectionBuilderTest, MissingRequiredSettingsThrowOnceTheSocketIsChosen) {
    std::shared_ptr<network::IServer> provided;
    ASSERT_TRUE(provider_->TryCreateServer(&provided, 5u));
    // The fake behind the server that the provider just returned, needed here for its connection
    // manager and its dispatcher id.
    const auto server = serverFactory_->Created().back();
    RegisterProxy(server);
    // Shares the connection manager and the dispatcher id with the tagged server. Finding the
    // socket and matching the threads therefore succeed, and the missing tag is the only thing
    // left to complain about.
    auto untagged = std::make_shared<FakeServer>(boost::none, server->GetUdpSocketConnectionManager());
    untagged->underlyingId = server->underlyingId;
    struct Row {
        const char* expected;
        std::function<void(RtcPeerConnectionBuilder&)> configure;
    };
    // The first row has an agent but no statistics. The second has statistics but no agent, so a
    // certificate is required. The third has both, but its agent sits on the server without a tag.
    const std::vector<Row> rows = {
        {"timeSeriesBuilderFactory_ needs to be initialized",
         [&](RtcPeerConnectionBuilder& b) { b.WithIceAgent(AgentOn(server)); }},
        {"tlsCertificateAndRsaKey_ needs to be initialized",
         [&](RtcPeerConnectionBuilder& b) { b.WithTimeSeriesBuilderFactory(Statistics()); }},
        {"[FakeServer[N/A]] needs to have a dispatcher tag",
         [&](RtcPeerConnectionBuilder& b) {
             b.WithIceAgent(AgentOn(untagged)).WithTimeSeriesBuilderFactory(Statistics());
         }},
    };
    tavrin::test::CapturingLogSink logs;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        auto builder = NewBuilder();
        builder->WithThreadsafeDispatcher(
            threading_.dispatcherFactory->EnsureThreadSafety(std::shared_ptr<threading::IDispatcher>(server)));
        // The tag leads to the server made above, and reuse then picks the proxy registered on it.
        builder->WithRtcSocketOptions(std::make_shared<RtcSocketOptions>(5u, boost::none, true));
        row.configure(*builder);
        std::shared_ptr<IRtcPeerConnection> connection;
        std::string error;
        try {
            builder->TryBuildThreadSafeRtcPeerConnection(&connection, &error);
            // Reached whenever the build returns at all, so a plain false counts as a failure here
            // just like a success.
            ADD_FAILURE() << "built";
        } catch (const system::TavrinException& e) {
            EXPECT_NE(std::string(e.what()).find(row.expected), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(connections_->calls.empty());
    // No row sets an id, so the three builds draw 0, 1 and 2. PC[1] is thus the second row, the
    // one without an agent, whose server has to come from tag 5.
    EXPECT_TRUE(logs.Contains("PC[1]: Reusing server: AllowDestructionServerDecorator[FakeServer[5]]"));
}

TEST_F(RtcPeerConnectionBuilderTest, ConfigurationAndIceAgentTogetherWarnAndTheAgentWins) {
    // Has to exist before the setters run, since the warning is a debug assertion raised inside a
    // setter and counted by this object.
    tavrin::test::ExpectedDebugAssertions expected;
    auto server = std::make_shared<FakeServer>(
        6u, std::make_shared<network::ConnectionManager>(threading_.futureFactory, nullptr, nullptr));
    RegisterProxy(server);
    auto agent = AgentOn(server);
    auto builder = NewBuilder();
    builder->WithRtcConfiguration(std::make_shared<RtcConfiguration>());
    EXPECT_EQ(expected.Count(), 0u);
    builder->WithIceAgent(agent).WithTimeSeriesBuilderFactory(Statistics());
    // The configuration alone raised nothing; the count goes from 0 to 1 when the agent is added
    // to it.
    EXPECT_EQ(expected.Count(), 1u);
    builder->WithRtcSocketOptions(std::make_shared<RtcSocketOptions>(boost::none, boost::none, true));
    std::shared_ptr<IRtcPeerConnection> connection;
    std::string error;
    ASSERT_TRUE(builder->TryBuildThreadSafeRtcPeerConnection(&connection, &error)) << error;
    ASSERT_EQ(connections_->calls.size(), 1u);
    EXPECT_EQ(connections_->calls[0].iceAgent, agent);
    // The build ran on the agent's server, so the provider was not asked to make one.
    EXPECT_TRUE(serverFactory_->Created().empty());
}

// The throwing variant puts the reason of the failed build into its exception text. The failure is
// provoked with a socket id that the chosen server does not know.
TEST_F(RtcPeerConnectionBuilderTest, HardAssertBuildThrowsWithTheReason) {
    auto builder = NewBuilder();
    builder->WithTimeSeriesBuilderFactory(Statistics());
    builder->WithRtcSocketOptions(std::make_shared<RtcSocketOptions>(
        boost::none, network::SocketId(network::ProtocolType::kUdp, network::Port(1)), boost::none));
    try {
        builder->HardAssertBuildThreadSafeRtcPeerConnection();
        ADD_FAILURE() << "built";
    } catch (const system::TavrinException& e) {
        // The expected text stops at the opening bracket, so the check does not depend on how a
        // socket id is printed.
        EXPECT_NE(std::string(e.what()).find("Unable to build Peer Connection with error [Unable to get UDP Socket ["),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
