/*
 * Tests several shares of one UDP socket. A datagram goes from the real socket through the
 * notifying decorator to the proxy, whose router looks up the sender's port and hands the data to
 * one share with TriggerRead. Shares are closed, stopped and destroyed one by one, and the tests
 * check that the real socket follows only the last of them. A test must call Route before a peer
 * sends, and it drains the strand before checking that something did not happen.
 */
#include "Common/Network/SharedSocketDecorator.h"

#include "Common/Network/SharedSocketDecoratorFactory.h"
#include "Common/Network/SharedSocketProxyFactory.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/ISharedFuture.h"
#include "Network/NotifyOnDestructionSocketDecorator.h"
#include "Network/SharedSocketProxy.h"

#include "CommonTest/WaitUntil.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <future>

#include <map>
#include <mutex>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;
using test::MakeBuffer;
using test::PlainUdpPeer;
using test::ReadCollector;

// One real UDP socket behind a notify-on-destruction decorator and a proxy whose router picks the
// sharer by the datagram's sender port.
class SharedSocketDecoratorTest : public ::testing::Test {
protected:
    // Built from the inside out: the decorator wraps the socket, and the proxy gets both the
    // decorator and its destruction future, so the last share's future can depend on the real
    // socket.
    SharedSocketDecoratorTest() {
        udp_ = env_.CreateUdpSocket();
        notify_ = NotifyOnDestructionSocketDecorator::CreateNotifyOnDestructionSocketDecorator(
            udp_, env_.services.futureFactory, env_.services.eventHandlerFactory,
            env_.singleRegistrationEventHandlerFactory);
        auto decoratorFactory = std::make_shared<const SharedSocketDecoratorFactory>(
            env_.services.disposableFactory, env_.services.futureFactory, env_.services.eventHandlerFactory, logger_);
        proxyFactory_ =
            std::make_shared<SharedSocketProxyFactory>(decoratorFactory, env_.services.futureFactory,
                                                       env_.services.eventHandlerFactory, env_.services.threadFactory);
        proxy_ = proxyFactory_->CreateSharedSocketProxy(
            notify_, notify_->GetDestructionFuture(), logger_,
            [this](const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&& data,
                   const std::shared_ptr<SenderReceiverSocketAddressPair>& pair) {
                std::shared_ptr<SharedSocketDecorator> target;
                {
                    // The lock covers only the lookup. TriggerRead runs after it is released, so a
                    // listener can call Route without deadlock.
                    std::lock_guard<std::mutex> lock(routesMutex_);
                    const auto route = routes_.find(pair->GetRemoteEndpoint()->GetPort().GetValue());
                    if (route != routes_.end()) {
                        // Gives null when the share has been destroyed, and the datagram is then
                        // dropped like one from an unknown port.
                        target = route->second.lock();
                    }
                }
                if (target) {
                    target->TriggerRead(std::move(data), pair);
                }
            });
    }

    // Locks because the router reads the map while handling datagrams, outside the test's control.
    // A second call for the same peer replaces its share.
    void Route(const PlainUdpPeer& peer, const std::shared_ptr<SharedSocketDecorator>& decorator) {
        std::lock_guard<std::mutex> lock(routesMutex_);
        routes_[peer.GetPort()] = decorator;
    }

    // Hides the type of the same name inside the fixture, which is why the tests spell out
    // network::Port.
    uint16_t Port() const { return udp_->GetLocalEndpoint()->GetPort().GetValue(); }

    test::SocketTestEnvironment env_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("", boost::none, false);
    std::shared_ptr<ISocket> udp_;
    std::shared_ptr<NotifyOnDestructionSocketDecorator> notify_;
    std::shared_ptr<SharedSocketProxyFactory> proxyFactory_;
    std::shared_ptr<SharedSocketProxy> proxy_;
    std::mutex routesMutex_;
    // Weak, so that a route does not keep a share alive once the test has let go of it.
    std::map<uint16_t, std::weak_ptr<SharedSocketDecorator>> routes_;
};

TEST_F(SharedSocketDecoratorTest, EachShareReadsOnlyItsOwnDatagramsAndWritesThroughTheRealSocket) {
    auto first = proxy_->CreateSharedSocketDecorator();
    auto second = proxy_->CreateSharedSocketDecorator();
    EXPECT_EQ(2u, proxy_->GetDecoratorCount());
    PlainUdpPeer firstPeer;
    PlainUdpPeer secondPeer;
    Route(firstPeer, first);
    Route(secondPeer, second);
    ReadCollector firstReads;
    ReadCollector secondReads;
    auto firstRegistration = first->RegisterReadEventHandler(firstReads.Listener());
    auto secondRegistration = second->RegisterReadEventHandler(secondReads.Listener());
    // Only the first share starts reading, yet the second gets its datagram too: the real socket
    // is now reading, and the router calls TriggerRead whichever share asked for it.
    first->StartReading();

    ASSERT_TRUE(firstPeer.SendTo(Port(), "for-first"));
    ASSERT_TRUE(secondPeer.SendTo(Port(), "for-second"));
    ASSERT_TRUE(firstPeer.SendTo(Port(), "first-again"));
    ASSERT_TRUE(firstReads.WaitFor(2));
    ASSERT_TRUE(secondReads.WaitFor(1));
    // Lets a wrongly routed datagram arrive before the exact counts, 2 and 1, are checked.
    ASSERT_TRUE(test::SocketTestEnvironment::Drain(*udp_));
    const auto firstDatagrams = firstReads.Datagrams();
    ASSERT_EQ(2u, firstDatagrams.size());
    EXPECT_EQ("for-first", firstDatagrams[0].data);
    EXPECT_EQ("first-again", firstDatagrams[1].data);
    EXPECT_EQ(first, firstDatagrams[0].socket);
    ASSERT_EQ(1u, secondReads.Count());
    EXPECT_EQ("for-second", secondReads.Datagrams()[0].data);
    EXPECT_EQ(second, secondReads.Datagrams()[0].socket);
    // A share reports the real socket's id, not one of its own.
    EXPECT_EQ(udp_->GetSocketId(), first->GetSocketId());

    std::promise<std::shared_ptr<const ISocketReaderWriter>> written;
    second->WriteData(
        std::nullopt, test::Loopback(), network::Port(secondPeer.GetPort()), MakeBuffer(env_.bufferFactory, "reply"),
        [&written](int, const std::string&, uint64_t, const std::shared_ptr<const ISocketReaderWriter>& s,
                   const std::shared_ptr<IpAddress>&, network::Port, memory::Buffer2&&) { written.set_value(s); });
    EXPECT_EQ("reply", secondPeer.Receive().value_or("<nothing>"));
    auto future = written.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    // The completion names the shared socket underneath, not the share.
    EXPECT_EQ(udp_, future.get());
}

TEST_F(SharedSocketDecoratorTest, ClosingOneShareLeavesTheOthersAndTheLastClosesTheRealSocket) {
    auto first = proxy_->CreateSharedSocketDecorator();
    auto second = proxy_->CreateSharedSocketDecorator();
    PlainUdpPeer secondPeer;
    Route(secondPeer, second);
    ReadCollector secondReads;
    auto registration = second->RegisterReadEventHandler(secondReads.Listener());
    std::mutex mutex;
    std::vector<std::shared_ptr<ISocket>> closedWith;
    // Records which share each notice names. The mutex is there because listeners may run on
    // another thread than the test's.
    auto onClosed = [&](const std::shared_ptr<ISocket>& s) {
        std::lock_guard<std::mutex> lock(mutex);
        closedWith.push_back(s);
        return true;
    };
    auto firstClosed = first->RegisterClosedEventHandler(onClosed);
    auto secondClosed = second->RegisterClosedEventHandler(onClosed);
    second->StartReading();

    first->Close();
    // The second close must not count again: two shares become one, not none, and the real socket
    // stays open.
    first->Close();
    EXPECT_EQ(1u, proxy_->GetDecoratorCount());
    // Lets any close that was queued by mistake run before the socket is checked.
    ASSERT_TRUE(test::SocketTestEnvironment::Drain(*udp_));
    EXPECT_TRUE(udp_->IsOpen());
    ASSERT_TRUE(secondPeer.SendTo(Port(), "still-here"));
    ASSERT_TRUE(secondReads.WaitFor(1));
    EXPECT_EQ("still-here", secondReads.Datagrams()[0].data);

    second->Close();
    EXPECT_EQ(0u, proxy_->GetDecoratorCount());
    ASSERT_TRUE(test::SocketTestEnvironment::Drain(*udp_));
    EXPECT_FALSE(udp_->IsOpen());
    std::lock_guard<std::mutex> lock(mutex);
    // Three calls to Close give two notices, one for each share. Their order is left open.
    ASSERT_EQ(2u, closedWith.size());
    EXPECT_TRUE((closedWith[0] == first && closedWith[1] == second) ||
                (closedWith[0] == second && closedWith[1] == first));
}

TEST_F(SharedSocketDecoratorTest, OneShareStoppingLeavesTheOthersReadingAndTheLastStopsTheRealSocket) {
    auto first = proxy_->CreateSharedSocketDecorator();
    auto second = proxy_->CreateSharedSocketDecorator();
    PlainUdpPeer secondPeer;
    Route(secondPeer, second);
    ReadCollector secondReads;
    auto registration = second->RegisterReadEventHandler(secondReads.Listener());
    // Both shares read, so the first can stop without being the last reader.
    first->StartReading();
    second->StartReading();

    std::promise<bool> firstStopped;
    first->StopReading(
        [&firstStopped](bool stopped, const std::shared_ptr<ISocket>&) { firstStopped.set_value(stopped); });
    auto firstFuture = firstStopped.get_future();
    ASSERT_EQ(std::future_status::ready, firstFuture.wait_for(10s));
    // True means that this share was reading and has stopped, although the real socket goes on for
    // the second one.
    EXPECT_TRUE(firstFuture.get());
    ASSERT_TRUE(secondPeer.SendTo(Port(), "still reading"));
    ASSERT_TRUE(secondReads.WaitFor(1));
    EXPECT_EQ("still reading", secondReads.Datagrams()[0].data);

    // A share that is not reading changes nothing for the others.
    std::promise<bool> again;
    first->StopReading([&again](bool stopped, const std::shared_ptr<ISocket>&) { again.set_value(stopped); });
    auto againFuture = again.get_future();
    ASSERT_EQ(std::future_status::ready, againFuture.wait_for(10s));
    // The first share had already stopped, so the answer is false and the second keeps reading.
    EXPECT_FALSE(againFuture.get());
    ASSERT_TRUE(secondPeer.SendTo(Port(), "and still"));
    // The collector counts from the start of the test: "still reading" and "and still" make 2.
    ASSERT_TRUE(secondReads.WaitFor(2));

    std::promise<bool> secondStopped;
    second->StopReading(
        [&secondStopped](bool stopped, const std::shared_ptr<ISocket>&) { secondStopped.set_value(stopped); });
    auto secondFuture = secondStopped.get_future();
    ASSERT_EQ(std::future_status::ready, secondFuture.wait_for(10s));
    EXPECT_TRUE(secondFuture.get());
    ASSERT_TRUE(secondPeer.SendTo(Port(), "nobody reads"));
    ASSERT_TRUE(test::SocketTestEnvironment::Drain(*udp_));
    // Nobody reads now, so a third datagram must not arrive. The 200 ms only limit how long the
    // test waits for that absence.
    EXPECT_FALSE(secondReads.WaitFor(3, 200ms));
    first->Close();
    second->Close();
}

TEST_F(SharedSocketDecoratorTest, DestructionFutureWaitsForTheRealSocketOnlyForTheLastShare) {
    auto first = proxy_->CreateSharedSocketDecorator();
    auto second = proxy_->CreateSharedSocketDecorator();
    // Both futures are taken up front, because each share is destroyed before its future is
    // checked.
    const auto firstFuture = first->GetDestructionFuture();
    const auto secondFuture = second->GetDestructionFuture();

    // Another share remains: complete at once, closed or not.
    first->Close();
    first.reset();
    // With zero wait time the future must be complete already, while the second share still exists
    // and the real socket has not been closed.
    EXPECT_EQ(threading::FutureStatus::Ready, firstFuture->WaitFor(0us));

    second->Close();
    second.reset();
    // The last share: only once the real socket is gone.
    EXPECT_EQ(threading::FutureStatus::Timeout, secondFuture->WaitFor(50ms));
    // The proxy was built with the notifying decorator, so both pointers are released to let that
    // decorator be destroyed and its future complete.
    proxy_.reset();
    notify_.reset();
    EXPECT_EQ(threading::FutureStatus::Ready, secondFuture->WaitFor(10s));
    // The future ended normally and carries no exception.
    EXPECT_NO_THROW(secondFuture->Get());
}

TEST_F(SharedSocketDecoratorTest, AListenerThatReturnsFalseIsDroppedAndANewOneCanRegister) {
    auto share = proxy_->CreateSharedSocketDecorator();
    // A plain int is enough, as the test calls TriggerRead itself and reads the count straight
    // after.
    int calls = 0;
    auto registration =
        share->RegisterReadEventHandler([&calls](const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                                                 const std::shared_ptr<SenderReceiverSocketAddressPair>&) {
            ++calls;
            return false;
        });
    // The same endpoint serves as sender and receiver. The addresses do not matter here, because
    // the calls below go to the share directly and skip the router.
    const auto pair =
        std::make_shared<SenderReceiverSocketAddressPair>(udp_->GetLocalEndpoint(), udp_->GetLocalEndpoint());
    share->TriggerRead(MakeBuffer(env_.bufferFactory, "one"), pair);
    share->TriggerRead(MakeBuffer(env_.bufferFactory, "two"), pair);
    // "one" reached the listener, which returned false. "two" then found no listener, so the count
    // stays at 1.
    EXPECT_EQ(1, calls);
    ReadCollector reads;
    // The first registration object still exists here. Returning false was enough to make room for
    // a new listener.
    auto again = share->RegisterReadEventHandler(reads.Listener());
    share->TriggerRead(MakeBuffer(env_.bufferFactory, "three"), pair);
    // Only "three" is seen: data that came while no listener was registered is not kept for the
    // next one.
    ASSERT_EQ(1u, reads.Count());
    EXPECT_EQ("three", reads.Datagrams()[0].data);
}

}  // namespace
}  // namespace network
}  // namespace tavrin
