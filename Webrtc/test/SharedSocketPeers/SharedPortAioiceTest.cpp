#include "WebrtcTest/PollingUdpSocket.h"

#include "SharedSocketProxy.h"
#include "StunUsernameToSharedSocketDecorator.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Network/SharedSocketDecorator.h"
#include "Common/Network/SharedSocketDecoratorFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "ProtocolTest/Stun/IceTestAgent.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>

#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

// aioice as the peer on the given address. It prints its port, checks our candidate with the
// credentials it is given, then prints its outcome and answers for a while.
constexpr char kPeer[] = R"PY(
import asyncio, sys
import aioice
import aioice.ice

address, port, ufrag, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: [address]

async def main():
    connection = aioice.Connection(ice_controlling=True, components=1, use_ipv6=False)
    await connection.gather_candidates()
    local = connection.local_candidates[0]
    print("LOCAL", connection.local_username, connection.local_password, local.port, flush=True)
    connection.remote_username = ufrag
    connection.remote_password = password
    await connection.add_remote_candidate(aioice.Candidate(
        foundation="1", component=1, transport="udp", priority=2130706431, host=address, port=port, type="host"))
    await connection.add_remote_candidate(None)
    try:
        await asyncio.wait_for(connection.connect(), 10)
        print("CONNECTED", flush=True)
    except Exception as error:
        print("FAILED", repr(error), flush=True)
    await asyncio.sleep(1)
    await connection.close()

asyncio.run(main())
)PY";

// One peer connection on the shared port: its decorator, ICE stack and aioice peer.
struct Connection {
    Connection(const std::shared_ptr<SharedSocketProxy>& proxy,
               const std::shared_ptr<environment::ITimeProvider>& clock,
               const std::shared_ptr<network::ITimerFactory>& timers, const std::string& ufrag,
               const std::string& password, const std::string& address, uint16_t port)
        : decorator(proxy->CreateSharedSocketDecorator()),
          agent(decorator, clock, timers, ufrag, password),
          peer({"/usr/bin/python3", "-c", kPeer, address, std::to_string(port), ufrag, password}) {
        registrations.push_back(proxy->GetDemultiplexer()->AddStunUsername(
            ufrag, agent.connectionManager, agent.candidateManager, agent.serverManager, agent.localPasswords));
        registrations.push_back(proxy->GetDemultiplexer()->AddSocket(ufrag, decorator));
    }

    // Once the peer printed its credentials and port: the remote description arrives.
    void Advance(const std::string& address) {
        output = peer.ReadOutput();
        const size_t local = output.find("LOCAL ");
        if (!started && local != std::string::npos && output.find('\n', local) != std::string::npos) {
            std::istringstream line(output.substr(local + 6));
            std::string ufrag;
            std::string password;
            line >> ufrag >> password >> peerPort;
            agent.SetRemoteCredentials(ufrag, password);
            agent.AddRemoteCandidate(std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::make_address(address), peerPort)));
            agent.StartPinging();
            started = true;
        }
        if (started && active == nullptr) {
            agent.provider->TrySetActiveStunConnection(&active);
        }
    }
    bool Done() const {
        return output.find("FAILED") != std::string::npos ||
               (output.find("CONNECTED") != std::string::npos && active != nullptr);
    }

    std::shared_ptr<network::SharedSocketDecorator> decorator;
    protocol::stun::test::IceTestAgent agent;
    tavrin::test::ExternalProcess peer;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    std::string output;
    bool started = false;
    uint16_t peerPort = 0;
    std::shared_ptr<protocol::stun::StunConnection> active;
};

class SharedPortAioiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto probe = tavrin::test::ExternalProcess::Run({"/usr/bin/python3", "-c", "import aioice"});
        if (probe.exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-aioice is not installed: " + probe.errors);
        }
        address_ = NonLoopbackAddress();
        if (address_.empty()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("the host has no IPv4 address besides loopback");
        }
    }
    std::string address_;
};

// Two peer connections share one real UDP port; two independent ICE agents check them at once. Each
// connection completes its checks with its own peer, and each sees only its own peer's datagrams.
TEST_F(SharedPortAioiceTest, TwoConnectionsOnOnePortEachCompleteWithTheirOwnPeer) {
    tavrin::test::ThreadingTestServices threading;
    const auto logger = std::make_shared<logging::Logger>("SharedPortTest", boost::none, false);
    protocol::stun::test::StunCodec codec;
    const auto readerFactory = std::make_shared<const protocol::stun::parsing::StunBufferedMessageReaderFactory>(
        codec.headerReader,
        std::make_shared<protocol::stun::parsing::StunMessageReaderFactory>(codec.headerReader, codec.messageFactory,
                                                                            codec.attributeReaderFactory),
        codec.bufferFactory, protocol::stun::parsing::StunTransportFraming::kDatagram);
    const auto demultiplexer = std::make_shared<StunUsernameToSharedSocketDecorator>(
        std::make_shared<protocol::stun::StunBufferedMessageReaderManager>(readerFactory, logger),
        threading.disposableFactory, std::make_shared<environment::TimeProvider>(), logger);
    const auto socket = std::make_shared<PollingUdpSocket>(address_);
    const auto proxy = SharedSocketProxy::CreateSharedSocketProxy(
        socket, nullptr, demultiplexer,
        std::make_shared<const network::SharedSocketDecoratorFactory>(
            threading.disposableFactory, threading.futureFactory, threading.eventHandlerFactory, logger),
        threading.futureFactory, threading.eventHandlerFactory, threading.threadFactory, logger);
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto timers = std::make_shared<tavrin::test::ManualTimerFactory>();

    Connection a(proxy, clock, timers, "SharedPortUfragA", "SharedPortPasswordA22c", address_, socket->GetPort());
    Connection b(proxy, clock, timers, "SharedPortUfragB", "SharedPortPasswordB22c", address_, socket->GetPort());
    auto last = std::chrono::steady_clock::now();
    const auto deadline = last + 15s;
    while (std::chrono::steady_clock::now() < deadline && !(a.Done() && b.Done())) {
        socket->Poll(5ms);
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - last);
        last = now;
        clock->Advance(elapsed);
        timers->AdvanceBy(elapsed);
        a.Advance(address_);
        b.Advance(address_);
    }
    ASSERT_NE(a.output.find("CONNECTED"), std::string::npos) << a.output;
    ASSERT_NE(b.output.find("CONNECTED"), std::string::npos) << b.output;
    ASSERT_NE(a.active, nullptr);
    ASSERT_NE(b.active, nullptr);
    EXPECT_EQ(demultiplexer->GetRouteCount(), 2u);
    EXPECT_EQ(demultiplexer->GetReaderCount(), 0u);
    // Each connection's ICE stack only ever met its own peer.
    for (const Connection* connection : {&a, &b}) {
        ASSERT_FALSE(connection->agent.finishedHandshakes.empty());
        for (const auto& handshake : connection->agent.finishedHandshakes) {
            const auto pair = handshake->TryGetSenderReceiverSocketAddressPair();
            ASSERT_TRUE(pair.has_value());
            EXPECT_EQ((*pair)->GetRemoteEndpoint()->GetPort().GetValue(), connection->peerPort);
        }
    }
    while ((a.peer.Wait(0ms) == -1 || b.peer.Wait(0ms) == -1) && std::chrono::steady_clock::now() < deadline + 5s) {
        socket->Poll(5ms);
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
