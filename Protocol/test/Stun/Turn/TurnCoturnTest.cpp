/*
 * Runs a TURN client against a real coturn server process and checks what plain UDP sockets on
 * loopback see at the far end of the relay. The fixture builds clients on a shared loop, waits for
 * an allocation to be granted, installs a permission for a peer and records what the relayed
 * socket reads. Tests first wait for the server to be ready, then allocate, then permit, because
 * each step depends on the one before. Client state is read through the client's Run, while
 * recorded datagrams are shared under a mutex. The cases cover relaying, refresh and release,
 * nonce replacement, a quota refusal and a server restart.
 */
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/IpAddressPortPair.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Stun/TurnTransaction.h"

#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "ProtocolTest/LoopbackUdpServer.h"
#include "ProtocolTest/Stun/CoturnServer.h"
#include "TurnTestClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/address.hpp>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

using tavrin::protocol::stun::test::CoturnServer;

// A plain UDP peer on a loopback address, port chosen by the kernel.
class UdpPeer {
public:
    // The port is left at zero for bind, so the kernel picks a free one, and getsockname then
    // reads the chosen port back into the same structure. Parallel runs therefore don't compete
    // for a fixed port.
    explicit UdpPeer(const char* address = "127.0.0.1") : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &local.sin_addr);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof(local));
        // getsockname reads this as the buffer size and overwrites it with the size of the
        // address, so it must be set before the call.
        socklen_t length = sizeof(local);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
        port_ = ntohs(local.sin_port);
        address_ = address;
    }
    ~UdpPeer() { ::close(socket_); }
    // The object owns its descriptor and closes it on destruction; a copy would close the same
    // descriptor a second time.
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    uint16_t GetPort() const { return port_; }
    network::IpAddressPortPair GetAddress() const {
        return network::IpAddressPortPair(std::make_shared<network::IpAddress>(boost::asio::ip::make_address(address_)),
                                          network::Port(port_));
    }

    void SendTo(const std::string& text, uint16_t port) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        target.sin_port = htons(port);
        ::sendto(socket_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target));
    }

    // The next datagram and the port it came from; empty after the time limit.
    std::string Receive(uint16_t* fromPort, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        // Waiting with poll bounds the blocking recvfrom below. A timeout gives 0 and a failure
        // gives -1, so anything other than 1 ends in the empty result.
        pollfd readable{socket_, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(limit.count())) != 1) {
            return {};
        }
        char buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t received =
            ::recvfrom(socket_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
        // A zero-length datagram gives the same empty string as a timeout or an error, so tests
        // send non-empty texts. In all these cases fromPort keeps its old value.
        if (received <= 0) {
            return {};
        }
        *fromPort = ntohs(from.sin_port);
        // The explicit length is needed because the buffer is not zero-terminated, and it also
        // keeps any zero bytes inside the datagram.
        return std::string(buffer, static_cast<size_t>(received));
    }

private:
    int socket_;
    uint16_t port_ = 0;
    std::string address_;
};

std::string ToText(const memory::Buffer2& buffer) {
    const auto bytes = stun::test::ToBytes(buffer);
    return std::string(bytes.begin(), bytes.end());
}

memory::Buffer2 FromText(const std::string& text) {
    return stun::test::MakeBuffer2(stun::test::Bytes(text.begin(), text.end()));
}

// What reached a relayed socket's read handler.
struct Reads {
    // Appends to the three vectors under one lock, so index i describes the same datagram in each
    // of them.
    void Record(memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        std::lock_guard<std::mutex> lock(mutex);
        texts.push_back(ToText(data));
        // The remote endpoint of the pair is the peer that sent the data, and the local endpoint
        // is the relayed address it was sent to.
        senderPorts.push_back(pair->GetRemoteEndpoint()->GetPort().GetValue());
        receiverPorts.push_back(pair->GetLocalEndpoint()->GetPort().GetValue());
    }
    // Takes the mutex itself, and std::mutex is not recursive, so a caller must not already hold
    // it. The tests poll this first and lock only afterwards to look at the contents.
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<uint16_t> senderPorts;
    std::vector<uint16_t> receiverPorts;
};

// Holds what the clients of one test share: the loop, their sockets and the read registrations.
class TurnCoturnTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CoturnServer::IsInstalled()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("coturn's turnserver is not installed");
        }
        // The codec goes out of scope at once, so it is built only for what its construction
        // leaves behind, and only while the address factory pointer is still null.
        if (parsing::StunUtilities::ipAddressFactory_ == nullptr) {
            stun::test::StunCodec codec;
        }
    }

    // Each call adds its socket to sockets_, so the first client's socket is sockets_[0], which
    // the refresh tests pass on. All clients log in as the same user, and the quota test depends
    // on that.
    std::unique_ptr<test::TurnTestClient> CreateClient(CoturnServer& server) {
        auto socket = loop_.CreateSocket();
        sockets_.push_back(socket);
        auto serverEndpoint = network::EndpointFactory().CreateEndpoint(
            std::make_shared<network::IpAddress>(boost::asio::ip::make_address("127.0.0.1")),
            network::Port(server.GetPort()), network::ProtocolType::kUdp);
        sdp::IceCredentials credentials;
        credentials.isSet = true;
        credentials.username = CoturnServer::kUser;
        credentials.password = CoturnServer::kPassword;
        auto client = std::make_unique<test::TurnTestClient>(socket, loop_.GetServer(), serverEndpoint, credentials);
        // Reading starts only after the client has been constructed around the socket.
        socket->StartReading();
        return client;
    }

    // Polls until the allocation exists, is Granted and has no Allocate transaction outstanding. A
    // missing allocation counts as not yet granted, so this can be called straight after Allocate.
    static bool WaitGranted(test::TurnTestClient& client) {
        return tavrin::test::WaitUntil([&client] {
            return client.Run([&client] {
                const auto allocation = client.FindAllocation();
                return allocation != nullptr && allocation->GetState() == TurnRequestState::Granted &&
                       allocation->AllocateTransaction() == nullptr;
            });
        });
    }

    // Dereferences the allocation and its relayed address without checks, so call it only after
    // the grant has been seen.
    static uint16_t RelayedPort(test::TurnTestClient& client) {
        return client.Run([&client] {
            const auto allocation = client.FindAllocation();
            return (*allocation->GetRelayedAddress())->GetMappedAddress().port;
        });
    }

    // Allocates and permits the peer; the relayed socket of the permission, its reads recorded.
    std::shared_ptr<TurnSocketReaderWriter> Connect(test::TurnTestClient& client, CoturnServer& server, UdpPeer& peer,
                                                    Reads* reads) {
        client.Allocate();
        EXPECT_TRUE(WaitGranted(client)) << server.Output();
        client.Permit(peer.GetAddress());
        EXPECT_TRUE(tavrin::test::WaitUntil([&client] { return client.GetRelayedSockets().size() == 1; }))
            << server.Output();
        // EXPECT_TRUE records a failure but doesn't stop the function, so the size is tested again
        // before element 0 is used. The null result lets the calling test stop with its own
        // assertion.
        if (client.GetRelayedSockets().size() != 1) {
            return nullptr;
        }
        auto relayed = client.GetRelayedSockets()[0];
        readRegistrations_.push_back(relayed->RegisterReadEventHandler(
            [reads](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                reads->Record(std::move(data), pair);
                return true;
            }));
        return relayed;
    }

    // Writes through the relayed socket and waits for the completion; its error code.
    static int Write(const std::shared_ptr<TurnSocketReaderWriter>& relayed, const network::IpAddressPortPair& to,
                     const std::string& text) {
        // The completion callback holds its own reference to the promise, so a completion that
        // comes after the wait below has given up still finds a live object.
        auto done = std::make_shared<std::promise<int>>();
        auto result = done->get_future();
        relayed->WriteData(
            std::nullopt, std::const_pointer_cast<network::IpAddress>(to.GetIpAddress()), to.GetPort(), FromText(text),
            [done](int error, const std::string&, uint64_t, const std::shared_ptr<const network::ISocketReaderWriter>&,
                   const std::shared_ptr<network::IpAddress>&, network::Port,
                   memory::Buffer2&&) { done->set_value(error); });
        // No completion within five seconds gives -1, which differs from both success (0) and the
        // positive errno values such as EACCES.
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            return -1;
        }
        return result.get();
    }

    // Members are destroyed in reverse order: the read registrations go first, then the sockets,
    // and the loop they were created from goes last.
    dtls::test::LoopbackUdpServer loop_;
    std::vector<std::shared_ptr<network::ISocket>> sockets_;
    std::vector<std::unique_ptr<disposable::IDisposable>> readRegistrations_;
};

TEST_F(TurnCoturnTest, AllocatesPermitsAndRelaysBothWaysWithTheRealPeerAddress) {
    CoturnServer server;
    ASSERT_TRUE(server.WaitUntilReady()) << server.Output();
    auto client = CreateClient(server);
    UdpPeer peer;
    Reads reads;
    const auto relayed = Connect(*client, server, peer, &reads);
    ASSERT_NE(relayed, nullptr);
    const uint16_t relayedPort = RelayedPort(*client);

    // Out through the relay: the peer sees the datagram come from the relayed address.
    EXPECT_EQ(Write(relayed, peer.GetAddress(), "to the peer"), 0);
    uint16_t from = 0;
    EXPECT_EQ(peer.Receive(&from), "to the peer") << server.Output();
    EXPECT_EQ(from, relayedPort);

    // Back in Data indications, reported from the peer's own endpoint; another port of the permitted
    // address passes the permission too, and is reported with its own port.
    peer.SendTo("to the client", relayedPort);
    UdpPeer samePeerOtherPort;
    samePeerOtherPort.SendTo("from another port", relayedPort);
    ASSERT_TRUE(tavrin::test::WaitUntil([&reads] { return reads.Count() == 2; })) << server.Output();
    {
        std::lock_guard<std::mutex> lock(reads.mutex);
        ASSERT_EQ(reads.texts.size(), 2u);
        // The two datagrams come from different sockets and UDP promises no order, so each text is
        // matched to its sender's port instead of to a fixed index.
        for (size_t i = 0; i < 2; ++i) {
            if (reads.texts[i] == "to the client") {
                EXPECT_EQ(reads.senderPorts[i], peer.GetPort());
            } else {
                EXPECT_EQ(reads.texts[i], "from another port");
                EXPECT_EQ(reads.senderPorts[i], samePeerOtherPort.GetPort());
            }
        }
    }

    // A write goes where it names: the other port of the permitted address.
    EXPECT_EQ(Write(relayed, samePeerOtherPort.GetAddress(), "named port"), 0);
    EXPECT_EQ(samePeerOtherPort.Receive(&from), "named port");

    // An address no permission covers: refused here (EACCES), and the relay drops what it sends.
    UdpPeer stranger("127.0.0.2");
    EXPECT_EQ(Write(relayed, stranger.GetAddress(), "nobody"), EACCES);
    stranger.SendTo("let me in", relayedPort);
    // This permitted datagram marks the end of the wait: two reads were recorded earlier, so the
    // count reaches 3 once one more arrives. Had the stranger's datagram been relayed, it would
    // show up as the last text or as a fourth read.
    peer.SendTo("after the stranger", relayedPort);
    ASSERT_TRUE(tavrin::test::WaitUntil([&reads] { return reads.Count() == 3; }));
    // Leaves time for a wrongly relayed datagram to arrive late, since the wait above ends as soon
    // as the third read is recorded.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> lock(reads.mutex);
    EXPECT_EQ(reads.texts.back(), "after the stranger");
    EXPECT_EQ(reads.texts.size(), 3u);
    // coturn's Data indications have the plain shape the media path reads in place.
    EXPECT_EQ(client->GetInPlaceCount(), 3u);
}

TEST_F(TurnCoturnTest, RefreshesAndReleasesWithLifetimeZero) {
    // The release is checked through the server's own log, so coturn must log verbosely and to
    // standard output, where Output can pick it up.
    CoturnServer server({"--verbose", "--log-file=stdout"});
    ASSERT_TRUE(server.WaitUntilReady()) << server.Output();
    auto client = CreateClient(server);
    client->Allocate();
    ASSERT_TRUE(WaitGranted(*client)) << server.Output();
    const auto allocation = client->Run([&] { return client->FindAllocation(); });

    client->Run([&] {
        client->refreshHandler->SendRefreshRequest(allocation, sockets_[0]);
        return true;
    });
    // The transaction pointer becomes null when the refresh is over, which alone doesn't tell
    // whether it succeeded; the state check that follows does.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        return client->Run([&] { return allocation->RefreshTransaction() == nullptr; });
    })) << server.Output();
    EXPECT_EQ(client->Run([&] { return allocation->GetState(); }), TurnRequestState::Granted);

    // Releasing deallocates: coturn takes a Refresh with LIFETIME 0 and ends the allocation.
    client->ReleaseAllocation();
    std::string log;
    EXPECT_TRUE(tavrin::test::WaitUntil([&] {
        log = server.Output();
        // A normal refresh can't satisfy this by accident: text such as "lifetime=600" does not
        // contain "lifetime=0".
        return log.find("lifetime=0") != std::string::npos;
    })) << log;
}

TEST_F(TurnCoturnTest, AStaleNonceIsReplacedAndTheRefreshSentAgainAtOnce) {
    // Nonces live for one second here. The 2100 ms sleep below crosses at least two whole-second
    // ticks wherever in a second it starts, so the first nonce has expired by the time of the
    // refresh.
    CoturnServer server({"--stale-nonce=1"});
    ASSERT_TRUE(server.WaitUntilReady()) << server.Output();
    auto client = CreateClient(server);
    client->Allocate();
    ASSERT_TRUE(WaitGranted(*client)) << server.Output();
    const auto allocation = client->Run([&] { return client->FindAllocation(); });
    // Taken as a string copy, so it keeps the old value for the comparison after the allocation's
    // nonce has been replaced.
    const std::string firstNonce = client->Run([&] { return *allocation->GetNonce(); });

    // coturn counts the nonce's lifetime in whole seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    client->Run([&] {
        client->refreshHandler->SendRefreshRequest(allocation, sockets_[0]);
        return true;
    });
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        return client->Run([&] { return allocation->RefreshTransaction() == nullptr; });
    })) << server.Output();
    // A changed nonce together with a state that is still Granted shows that the refusal was taken
    // as a reason to retry and not as the loss of the allocation.
    EXPECT_NE(client->Run([&] { return *allocation->GetNonce(); }), firstNonce);
    EXPECT_EQ(client->Run([&] { return allocation->GetState(); }), TurnRequestState::Granted);
}

TEST_F(TurnCoturnTest, AQuotaRefusalFailsThePromise) {
    // One allocation per user: the first client uses up the quota, and the second, logging in
    // under the same name, is refused.
    CoturnServer server({"--user-quota=1"});
    ASSERT_TRUE(server.WaitUntilReady()) << server.Output();
    auto first = CreateClient(server);
    first->Allocate();
    ASSERT_TRUE(WaitGranted(*first)) << server.Output();

    auto second = CreateClient(server);
    second->Allocate();
    std::shared_ptr<TurnAllocation> allocation;
    // Waits only for the allocation object to exist, not for a grant, because this request is
    // expected to be refused.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        allocation = second->Run([&] { return second->FindAllocation(); });
        return allocation != nullptr;
    }));
    auto future = allocation->GetSuccessPromise()->GetFuture();
    ASSERT_EQ(future->WaitFor(std::chrono::seconds(10)), threading::FutureStatus::Ready) << server.Output();
    // Ready only means that the promise was settled. Visiting the future is what brings out the
    // stored failure, as an exception.
    EXPECT_THROW(future->Visit(threading::ResultVisitor<void>::kDefault), std::exception);
    EXPECT_NE(second->Run([&] { return allocation->GetState(); }), TurnRequestState::Granted);
}

TEST_F(TurnCoturnTest, ARestartedServerIsAllocatedAgainAndDataFlowsAgain) {
    CoturnServer server;
    ASSERT_TRUE(server.WaitUntilReady()) << server.Output();
    auto client = CreateClient(server);
    UdpPeer peer;
    Reads reads;
    const auto relayed = Connect(*client, server, peer, &reads);
    ASSERT_NE(relayed, nullptr);
    const auto allocation = client->Run([&] { return client->FindAllocation(); });
    const uint16_t firstRelayedPort = RelayedPort(*client);
    // Atomic because the listener may run on a different thread from the one that reads the count.
    std::atomic<int> addressChanges{0};
    auto changeRegistration = client->messageHandler->GetAllocationAddressesChangedEvent()->AddListener(
        [&addressChanges](const std::shared_ptr<TurnAllocation>&) {
            ++addressChanges;
            return true;
        },
        "test");

    server.Restart();
    ASSERT_TRUE(server.WaitUntilReady()) << server.Output();
    // The client still holds its state from before the restart. This refresh makes it address the
    // new server process, which knows nothing of the allocation.
    client->Run([&] {
        client->refreshHandler->SendRefreshRequest(allocation, sockets_[0]);
        return true;
    });
    // 437 for the lost allocation: allocated again, its permission installed again.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        return client->Run([&] {
            // Granted alone proves nothing here, since the allocation had that state before the
            // restart. Requiring no pending transactions and a single granted permission makes the
            // wait last until recovery is finished, and the pointer comparison checks that the
            // same allocation object was kept.
            return allocation->GetState() == TurnRequestState::Granted &&
                   allocation->AllocateTransaction() == nullptr && allocation->RefreshTransaction() == nullptr &&
                   client->FindAllocation() == allocation &&
                   (*allocation->GetRelayedAddress())->GetMappedAddress().port != 0 &&
                   client->permissionManager->GetTurnPermissions(*allocation).size() == 1 &&
                   client->permissionManager->GetTurnPermissions(*allocation)[0]->GetState() ==
                       TurnRequestState::Granted;
        });
    })) << server.Output();
    // The new relay: announced when it moved, and the relayed socket reads to it.
    const uint16_t relayedPort = RelayedPort(*client);
    // The new server may happen to hand out the old port again. Going from 50000 to 50001 must be
    // announced once, while 50000 to 50000 must not be announced at all.
    EXPECT_EQ(addressChanges, relayedPort != firstRelayedPort ? 1 : 0);
    // The relayed socket was obtained before the restart, so this checks that existing holders
    // follow the move without fetching a new one.
    EXPECT_EQ(relayed->GetAddressPair()->GetLocalEndpoint()->GetPort().GetValue(), relayedPort);

    peer.SendTo("after the restart", relayedPort);
    EXPECT_TRUE(tavrin::test::WaitUntil([&reads] { return reads.Count() == 1; })) << server.Output();
    {
        std::lock_guard<std::mutex> lock(reads.mutex);
        ASSERT_EQ(reads.receiverPorts.size(), 1u);
        EXPECT_EQ(reads.receiverPorts[0], relayedPort);
    }
    // Uses the old relayed socket again with no new Permit call, so the write depends on the
    // permission the client installed again by itself.
    EXPECT_EQ(Write(relayed, peer.GetAddress(), "still relayed"), 0);
    uint16_t from = 0;
    EXPECT_EQ(peer.Receive(&from), "still relayed");
    EXPECT_EQ(from, RelayedPort(*client));
}

}  // namespace
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
