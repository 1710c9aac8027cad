/*
 * Checks how SocketManager finds a socket by its id and hands it writes and work. AddSocket enters
 * a socket and returns a registration whose Dispose takes the entry out again; until then, the id
 * leads writes, dispatched calls and dispatcher requests to that socket. An id without an entry is
 * logged, and the caller's callback isn't run. The sockets are fakes with chosen ports, so two of
 * them can share an id.
 */
#include "Network/SocketManager.h"

#include "Common/Network/Endpoint.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/WaitUntil.h"
#include "FakeSocket.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;
using test::FakeSocket;
using test::MakeBuffer;

class SocketManagerTest : public ::testing::Test {
protected:
    // The remote end comes first and the local end second. Swapping them would make a reply go out
    // to the manager's own address.
    std::shared_ptr<SenderReceiverSocketAddressPair> Pair(const std::string& remote, uint16_t remotePort,
                                                          const std::string& local, uint16_t localPort) {
        return std::make_shared<SenderReceiverSocketAddressPair>(
            std::make_shared<Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::make_address(remote), remotePort)),
            std::make_shared<Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::make_address(local), localPort)));
    }

    // Declared before the manager, whose initialiser takes its factories from here.
    test::SocketTestEnvironment env_;
    std::shared_ptr<SocketManager> manager_ =
        std::make_shared<SocketManager>(env_.services.disposableFactory, env_.services.dispatcherFactory,
                                        std::make_shared<logging::Logger>("", boost::none, false));
};

TEST_F(SocketManagerTest, WritesRepliesFromTheLocalEndToTheRemoteEndAndReportsTheBytes) {
    auto fake = std::make_shared<FakeSocket>(env_, 40001);
    // Makes the fake finish its writes, without which the byte count awaited below would not be
    // reported.
    fake->completeWrites = true;
    auto registration = manager_->AddSocket(fake);
    std::promise<uint32_t> bytes;
    const auto written = manager_->WriteData(fake->GetSocketId(), Pair("127.0.0.2", 6000, "127.0.0.1", 40001),
                                             MakeBuffer(env_.bufferFactory, "reply"),
                                             [&bytes](uint32_t count) { bytes.set_value(count); });
    ASSERT_TRUE(written.has_value());
    // The result names the socket that took the write; an empty result means that none was found.
    EXPECT_EQ(fake, *written);
    ASSERT_TRUE(fake->WaitForWrites(1));
    EXPECT_EQ("reply", fake->Writes()[0].data);
    EXPECT_EQ(6000, fake->Writes()[0].port);
    EXPECT_EQ("127.0.0.2", fake->LastAddress()->ToString());
    // The local address of the pair becomes the source of the reply, so the peer sees the answer
    // come from the address it wrote to.
    ASSERT_TRUE(fake->LastSource().has_value());
    EXPECT_EQ("127.0.0.1", (*fake->LastSource())->ToString());
    auto future = bytes.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    // "reply" has 5 bytes.
    EXPECT_EQ(5u, future.get());
}

TEST_F(SocketManagerTest, UnknownIdsAreReportedAndDropped) {
    tavrin::test::CapturingLogSink logs;
    std::atomic<bool> called{false};
    // No socket is added in this test, so any id would be unknown.
    const SocketId unknown(ProtocolType::kUdp, Port(1234));
    EXPECT_FALSE(manager_
                     ->WriteData(unknown, Pair("127.0.0.2", 6000, "127.0.0.1", 1234),
                                 MakeBuffer(env_.bufferFactory, "x"), [&called](uint32_t) { called = true; })
                     .has_value());
    EXPECT_TRUE(logs.Contains("Trying to send data to address pair ["));
    EXPECT_TRUE(
        logs.Contains("using socket id [SocketId[type=udp, port=1234]], but the socket isn't in our map. "
                      "Something is wrong."));
    manager_->Dispatch(unknown, [&called] { called = true; });
    EXPECT_TRUE(
        logs.Contains("Trying to dispatch method using socket id [SocketId[type=udp, port=1234]], but the "
                      "socket isn't in our map. Something is wrong."));
    // One flag serves both callbacks: neither the write handler nor the dispatched function may
    // have run.
    EXPECT_FALSE(called.load());
}

TEST_F(SocketManagerTest, TheFirstSocketOfAnIdStaysAndOnlyItsOwnRegistrationRemovesIt) {
    auto first = std::make_shared<FakeSocket>(env_, 40002);
    // The same port and type give the same id as the first socket, so the two compete for one
    // entry.
    auto second = std::make_shared<FakeSocket>(env_, 40002);
    auto firstRegistration = manager_->AddSocket(first);
    // AddSocket returns a registration even when the id is taken, so the caller has to dispose of
    // it without knowing whether its socket was entered.
    auto secondRegistration = manager_->AddSocket(second);
    const auto pair = Pair("127.0.0.2", 6000, "127.0.0.1", 40002);
    EXPECT_EQ(first, manager_->WriteData(first->GetSocketId(), pair, MakeBuffer(env_.bufferFactory, "a"), {}));

    // The refused second socket's registration leaves the first one's entry alone.
    secondRegistration->Dispose();
    EXPECT_EQ(first, manager_->WriteData(first->GetSocketId(), pair, MakeBuffer(env_.bufferFactory, "b"), {}));
    // The owner's registration does remove the entry, and the id is unknown from here on.
    firstRegistration->Dispose();
    EXPECT_FALSE(manager_->WriteData(first->GetSocketId(), pair, MakeBuffer(env_.bufferFactory, "b"), {}).has_value());
    // Disposing again, or after the entry is gone, changes nothing.
    secondRegistration->Dispose();
    firstRegistration->Dispose();
    // An id that its owner has given up is free again, even for the socket that was refused
    // before.
    auto again = manager_->AddSocket(second);
    EXPECT_EQ(second, manager_->WriteData(second->GetSocketId(), pair, MakeBuffer(env_.bufferFactory, "c"), {}));
}

TEST_F(SocketManagerTest, RunsWorkOnTheSocketsThreadAndGivesOutThreadSafeDispatchers) {
    auto fake = std::make_shared<FakeSocket>(env_, 40003);
    auto registration = manager_->AddSocket(fake);
    std::promise<bool> ran;
    // The function asks the fake whether it runs on the fake's own thread; run directly by the
    // caller, it would give false.
    manager_->Dispatch(fake->GetSocketId(), [&ran, fake] { ran.set_value(fake->RunningInThisThread()); });
    auto future = ran.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    EXPECT_TRUE(future.get());

    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher;
    ASSERT_TRUE(manager_->TryGetThreadSafeDispatcher(fake->GetSocketId(), &dispatcher));
    ASSERT_NE(nullptr, dispatcher);
    // The wrapper carries the dispatcher id of its socket, so it can be matched to the thread it
    // leads to.
    EXPECT_EQ(fake->GetDispatcherId(), dispatcher->GetDispatcherId());

    // An unknown id empties what the caller held.
    EXPECT_FALSE(manager_->TryGetThreadSafeDispatcher(SocketId(ProtocolType::kTcp, Port(40003)), &dispatcher));
    EXPECT_EQ(nullptr, dispatcher);
}

}  // namespace
}  // namespace network
}  // namespace tavrin
