/*
 * Tests two socket wrappers, mostly over real UDP sockets: a decorator whose destruction closes
 * the wrapped socket and completes a future, and a pass-through that puts itself in place of the
 * socket in reads and write completions. Most of the cases turn on timing, so StrandGate blocks
 * the socket's strand while a test queues work and destroys the wrapper, and opening the gate lets
 * the queue run in order. Results that arrive on the socket's thread come back through promises,
 * atomics or a drain of the strand before they are checked.
 */
#include "Network/NotifyOnDestructionSocketDecorator.h"

#include "Common/Network/NotifyOnDestructionSocketDecoratorFactory.h"
#include "Common/Network/PassThroughSocketReaderWriterFactory.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/ISharedFuture.h"
#include "Network/PassThroughSocketReaderWriter.h"

#include "FakeSocket.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;
using test::MakeBuffer;
using test::PlainUdpPeer;
using test::ReadCollector;

// Holds the socket's strand busy until Open is called.
class StrandGate {
public:
    // Returns only once the blocking work is running, so whatever a test posts next is queued
    // behind it. It must not be called on the strand itself, where it would wait for work that it
    // keeps from starting.
    explicit StrandGate(ISocketReaderWriter& socket) {
        // Shared because the closure goes into a std::function, which must be copyable, and a
        // plain std::future is not.
        auto opened = gate_.get_future().share();
        socket.Post(
            [opened, entered = &entered_] {
                entered->set_value();
                opened.wait();
            },
            "gate");
        entered_.get_future().wait();
    }
    // Leaving the scope frees the strand, even when a failed assertion returns early.
    ~StrandGate() { Open(); }
    void Open() {
        // Setting a promise twice throws, and the destructor calls Open again after an explicit
        // Open.
        if (!opened_) {
            opened_ = true;
            gate_.set_value();
        }
    }

private:
    std::promise<void> gate_;
    std::promise<void> entered_;
    bool opened_ = false;
};

class NotifyOnDestructionSocketDecoratorTest : public ::testing::Test {
protected:
    // Tests destroy the decorator by resetting the returned pointer, so they must not keep another
    // copy of it.
    std::shared_ptr<NotifyOnDestructionSocketDecorator> Wrap(const std::shared_ptr<ISocket>& socket) {
        return NotifyOnDestructionSocketDecoratorFactory(env_.services.futureFactory, env_.services.eventHandlerFactory,
                                                         env_.singleRegistrationEventHandlerFactory)
            .CreateNotifyOnDestructionSocketDecorator(socket);
    }

    test::SocketTestEnvironment env_;
};

TEST_F(NotifyOnDestructionSocketDecoratorTest, FutureCompletesAfterTheCloseAndTheWorkQueuedBeforeIt) {
    auto udp = env_.CreateUdpSocket();
    auto decorator = Wrap(udp);
    std::atomic<bool> closed{false};
    // On the wrapped socket: the decorator is gone by the time the close work runs.
    auto closedRegistration = udp->RegisterClosedEventHandler([&closed](const std::shared_ptr<ISocket>&) {
        closed = true;
        return true;
    });
    // Taken before the reset, since the decorator is gone when the result is needed.
    const auto future = decorator->GetDestructionFuture();
    std::atomic<bool> queuedWorkRan{false};
    {
        StrandGate gate(*udp);
        udp->Post([&queuedWorkRan] { queuedWorkRan = true; }, "queued before");
        decorator.reset();
        // The gate still holds the strand, so neither the queued work nor the close can have run
        // and the wait must time out.
        EXPECT_EQ(threading::FutureStatus::Timeout, future->WaitFor(50ms));
    }
    // The gate opened at the end of the block. Once the future is ready, the checks below wait for
    // nothing more: both flags must already be set.
    ASSERT_EQ(threading::FutureStatus::Ready, future->WaitFor(10s));
    EXPECT_TRUE(closed.load());
    EXPECT_TRUE(queuedWorkRan.load());
    EXPECT_FALSE(udp->IsOpen());
}

TEST_F(NotifyOnDestructionSocketDecoratorTest, DestroyedOnTheSocketsThreadItCompletesBeforeTheDestructorReturns) {
    auto udp = env_.CreateUdpSocket();
    auto decorator = Wrap(udp);
    const auto future = decorator->GetDestructionFuture();
    std::promise<threading::FutureStatus> statusAfterDestruction;
    udp->Post(
        [&] {
            decorator.reset();
            // A wait of zero time reports Ready only if the future was completed during the reset
            // just above. Posting the completion to the strand would be too late, as this work
            // still occupies it.
            statusAfterDestruction.set_value(future->WaitFor(0us));
        },
        "destroy on the strand");
    auto status = statusAfterDestruction.get_future();
    ASSERT_EQ(std::future_status::ready, status.wait_for(10s));
    EXPECT_EQ(threading::FutureStatus::Ready, status.get());
}

TEST_F(NotifyOnDestructionSocketDecoratorTest, ReadsNameTheDecoratorAndDisposablesEndWithTheWrappedSocket) {
    auto udp = env_.CreateUdpSocket();
    auto decorator = Wrap(udp);
    EXPECT_EQ(udp->GetSocketId(), decorator->GetSocketId());
    ReadCollector reads;
    auto registration = decorator->RegisterReadEventHandler(reads.Listener());
    std::atomic<int> disposed{0};
    // Handed to the decorator but tied to the wrapped socket: the count is 0 while that socket is
    // open and 1 after it closes, with the decorator alive throughout.
    decorator->AddDisposable(env_.services.disposableFactory->CreateAllDisposable([&disposed] { ++disposed; }));
    decorator->StartReading();
    PlainUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(udp->GetLocalEndpoint()->GetPort().GetValue(), "hi"));
    ASSERT_TRUE(reads.WaitFor(1));
    // The datagram arrived at the UDP socket, yet the listener is given the decorator as its
    // source.
    EXPECT_EQ(decorator, reads.Datagrams()[0].socket);
    EXPECT_EQ("hi", reads.Datagrams()[0].data);

    EXPECT_EQ(0, disposed.load());
    udp->Close();
    ASSERT_TRUE(test::SocketTestEnvironment::Drain(*udp));
    EXPECT_EQ(1, disposed.load());
}

TEST_F(NotifyOnDestructionSocketDecoratorTest, WorkTheDispatcherDropsFailsTheFutureInsteadOfLeavingItPending) {
    // A loop of its own, so that stopping it leaves the environment's service running.
    auto loop = std::make_shared<environment::IoService>(1, true);
    auto udp = env_.udpSocketFactory->CreateUdpSocket(
        loop, boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 0), {}, std::nullopt);
    auto decorator = Wrap(udp);
    const auto future = decorator->GetDestructionFuture();
    // A loop that has stopped refuses the work that would resolve the future.
    loop->Stop();
    decorator.reset();
    ASSERT_EQ(threading::FutureStatus::Ready, future->WaitFor(10s));
    // Ready here means completed with an exception, so a caller that waits is released and learns
    // of the failure from Get.
    EXPECT_THROW(future->Get(), std::exception);
}

// Derives from the other fixture only to reuse its environment. The tests of that fixture are not
// run again for this one.
class PassThroughSocketReaderWriterTest : public NotifyOnDestructionSocketDecoratorTest {
protected:
    std::shared_ptr<PassThroughSocketReaderWriter> PassThrough(const std::shared_ptr<ISocketReaderWriter>& socket) {
        return PassThroughSocketReaderWriterFactory(env_.singleRegistrationEventHandlerFactory)
            .CreatePassThroughSocketReaderWriter(socket);
    }
};

TEST_F(PassThroughSocketReaderWriterTest, ReadsAndWriteCompletionsNameThePassThrough) {
    auto udp = env_.CreateUdpSocket();
    auto passThrough = PassThrough(udp);
    ReadCollector reads;
    auto registration = passThrough->RegisterReadEventHandler(reads.Listener());
    // Reading is started on the socket itself, and the pass-through relays what arrives.
    udp->StartReading();
    PlainUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(udp->GetLocalEndpoint()->GetPort().GetValue(), "in"));
    ASSERT_TRUE(reads.WaitFor(1));
    EXPECT_EQ(passThrough, reads.Datagrams()[0].socket);

    std::promise<std::pair<std::shared_ptr<const ISocketReaderWriter>, bool>> written;
    passThrough->WriteData(
        std::nullopt, test::Loopback(), Port(peer.GetPort()), MakeBuffer(env_.bufferFactory, "out"),
        [&](int error, const std::string&, uint64_t, const std::shared_ptr<const ISocketReaderWriter>& s,
            const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&) {
            // Collects the socket named by the completion, and whether the write succeeded and
            // completed on the socket's own thread.
            written.set_value({s, error == 0 && udp->RunningInThisThread()});
        });
    EXPECT_EQ("out", peer.Receive().value_or("<nothing>"));
    auto future = written.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    const auto result = future.get();
    EXPECT_EQ(passThrough, result.first);
    EXPECT_TRUE(result.second);
}

TEST_F(PassThroughSocketReaderWriterTest, AWriteWhosePassThroughIsGoneBeforeItIsDispatchedIsDropped) {
    auto udp = env_.CreateUdpSocket();
    auto passThrough = PassThrough(udp);
    PlainUdpPeer peer;
    std::atomic<bool> called{false};
    {
        StrandGate gate(*udp);
        passThrough->WriteData(
            std::nullopt, test::Loopback(), Port(peer.GetPort()), MakeBuffer(env_.bufferFactory, "never"),
            [&called](int, const std::string&, uint64_t, const std::shared_ptr<const ISocketReaderWriter>&,
                      const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&) { called = true; });
        // The gate keeps the write queued, so the pass-through is gone before the write gets its
        // turn.
        passThrough.reset();
    }
    // Gives the queued write its turn before the checks. Without this they could pass merely
    // because nothing had run yet.
    ASSERT_TRUE(test::SocketTestEnvironment::Drain(*udp));
    EXPECT_FALSE(peer.Receive(100ms).has_value());
    EXPECT_FALSE(called.load());
}

TEST_F(PassThroughSocketReaderWriterTest, AWriteWhosePassThroughIsGoneBeforeItCompletesIsSentWithoutItsHandler) {
    auto fake = std::make_shared<test::FakeSocket>(env_);
    // Without this the fake would never call a handler, and the last check would prove nothing.
    fake->completeWrites = true;
    auto passThrough = PassThrough(fake);
    std::atomic<bool> called{false};
    std::promise<void> released;
    {
        StrandGate gate(*fake);
        passThrough->WriteData(
            std::nullopt, test::Loopback(), Port(7000), MakeBuffer(env_.bufferFactory, "sent"),
            [&called](int, const std::string&, uint64_t, const std::shared_ptr<const ISocketReaderWriter>&,
                      const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&) { called = true; });
        // Runs after the write reached the socket and before the socket's completion.
        auto wait = released.get_future().share();
        // Queued behind the write. When the gate opens, the write is recorded and posts its
        // completion behind this work, which holds it back until released is set.
        fake->Post([wait] { wait.wait(); }, "hold the completion");
    }
    // The reset must come after the write has reached the fake. Any earlier and the write itself
    // would be dropped, as in the test before.
    ASSERT_TRUE(fake->WaitForWrites(1));
    passThrough.reset();
    released.set_value();
    ASSERT_TRUE(test::SocketTestEnvironment::Drain(*fake));
    EXPECT_EQ("sent", fake->Writes()[0].data);
    EXPECT_FALSE(called.load());
}

}  // namespace
}  // namespace network
}  // namespace tavrin
