/*
 * Tests the bookkeeping of a connection manager for three kinds of entry: sockets it wraps in a
 * decorator, accepted TCP sockets it takes as they are, and shared socket proxies. Entries are
 * keyed by socket identity, and the tests follow each one from registration to the moment its
 * identity is free again. For a wrapped socket that moment is the end of its decorator; for a
 * shared one it is the completion of the future given at registration. Fakes stand in for the
 * sockets, so no network traffic is needed.
 */
#include "Common/Network/ConnectionManager.h"
#include "Common/Network/ConnectionManagerFactory.h"
#include "Common/Network/ISharedSocketProxy.h"
#include "Common/Threading/IPromise.h"
#include "Network/NotifyOnDestructionSocketDecorator.h"
#include "NetworkTestServices.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;

// A proxy with only an identity and an open state.
class FakeSharedSocketProxy : public ISharedSocketProxy {
public:
    explicit FakeSharedSocketProxy(SocketId socketId) : socketId_(socketId) {}
    // Tests switch this directly to make a proxy look closed; Open and Close do not touch it.
    std::atomic<bool> open{true};

    void Print(std::ostream* stream) const override { *stream << "FakeProxy[" << socketId_ << "]"; }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    void ResolveDestructionPromise(SharedSocketDecoratorKey,
                                   const std::shared_ptr<threading::IPromise<void>>&) const override {}
    const SocketId& GetSocketId() const override { return socketId_; }
    void Open(SharedSocketDecoratorKey) override {}
    void Close(SharedSocketDecoratorKey) override {}
    bool IsOpen() const override { return open.load(); }
    void StartReading(SharedSocketDecoratorKey) override {}
    void StopReading(SharedSocketDecoratorKey, const ISocket::StopReadingHandlerType&) override {}
    std::shared_ptr<IEndpoint> GetLocalEndpoint() const override { return nullptr; }
    bool CanSendToAddress(const std::shared_ptr<IpAddress>&) const override { return true; }
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    // No listener is kept here or for the closed event, so the manager cannot learn from an event
    // that a proxy closed. It has to ask IsOpen or wait for the destruction future.
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType&) override {
        return nullptr;
    }
    void WriteData(SharedSocketDecoratorKey, const std::optional<std::shared_ptr<IpAddress>>&,
                   const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&,
                   ISocketReaderWriter::WriteHandlerType&&) override {}
    void WriteMultipleData(SharedSocketDecoratorKey, const std::shared_ptr<IpAddress>&, Port,
                           std::vector<memory::Buffer2>&&, ISocket::WriteMultipleHandlerType&&) override {}

private:
    const SocketId socketId_;
};

class ConnectionManagerTest : public ::testing::Test {
protected:
    // Two calls with the same port give different objects with equal identities, which is how the
    // tests provoke a clash.
    std::shared_ptr<fakes::FakeSocket> Socket(uint16_t port) {
        return std::make_shared<fakes::FakeSocket>(SocketId(ProtocolType::kUdp, Port(port)),
                                                   services_.eventHandlerFactory);
    }

    std::shared_ptr<threading::IPromise<void>> Promise() {
        return services_.futureFactory->CreatePromise<void>("test");
    }

    // Must stay declared before manager_, whose initializer uses it.
    test::NetworkTestServices services_;
    std::shared_ptr<ConnectionManager> manager_ = services_.connectionManagerFactory->CreateConnectionManager(
        std::make_shared<logging::Logger>("UDP", boost::none, false));
};

TEST_F(ConnectionManagerTest, DecoratedSocketsAreAwaitedUntilTheirDecoratorGoes) {
    const auto socket = Socket(5000);
    std::shared_ptr<ISocket> decorated;
    ASSERT_TRUE(manager_->TryRegisterSocket(socket, &decorated));
    ASSERT_NE(decorated, nullptr);
    EXPECT_NE(decorated, socket);
    // The wrapper reports the identity of the socket inside, so either one can be used for
    // lookups.
    EXPECT_EQ(decorated->GetSocketId(), socket->GetSocketId());

    std::shared_ptr<threading::IFuture<void>> future;
    ASSERT_TRUE(manager_->TryGetDestructionFuture(socket->GetSocketId(), &future));
    // Taken while the decorator is alive, so it covers this socket and stays pending until the
    // decorator goes.
    const auto allGone = manager_->GetAllDestructionFutures();
    EXPECT_EQ(allGone->WaitFor(0us), threading::FutureStatus::Timeout);

    // Dropping the last reference to the decorator closes the socket, completes both futures and
    // removes the manager's entry.
    decorated.reset();
    EXPECT_EQ(socket->closes.load(), 1);
    EXPECT_EQ(future->WaitFor(10s), threading::FutureStatus::Ready);
    EXPECT_EQ(allGone->WaitFor(10s), threading::FutureStatus::Ready);
    std::shared_ptr<threading::IFuture<void>> none;
    // After the removal the lookup fails and leaves the output pointer null.
    EXPECT_FALSE(manager_->TryGetDestructionFuture(socket->GetSocketId(), &none));
    EXPECT_EQ(none, nullptr);

    // The identity is free again.
    std::shared_ptr<ISocket> again;
    // A new socket object with the old port is accepted, which shows that nothing keyed by the
    // identity was left behind.
    EXPECT_TRUE(manager_->TryRegisterSocket(Socket(5000), &again));
}

TEST_F(ConnectionManagerTest, SecondRegistrationsAreRefusedAndLeaveTheFirstWhole) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::CapturingLogSink log;
    const auto socket = Socket(5001);
    std::shared_ptr<ISocket> decorated;
    ASSERT_TRUE(manager_->TryRegisterSocket(socket, &decorated));

    std::shared_ptr<ISocket> refused;
    // The very same object is refused at the first collection, so the message names the plain
    // socket.
    EXPECT_FALSE(manager_->TryRegisterSocket(socket, &refused));
    EXPECT_TRUE(log.Contains("Unable to insert the socket [FakeSocket["));
    // The path for accepted sockets refuses it too, so a socket cannot be held once through each
    // path.
    EXPECT_FALSE(manager_->TryRegisterTcpSocket(socket));

    // The twin is another object with the same identity. It gets past the first collection and
    // fails only at the decorators, so the message names a decorator this time. The refused twin
    // is closed and the output pointer stays null.
    const auto twin = Socket(5001);
    EXPECT_FALSE(manager_->TryRegisterSocket(twin, &refused));
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(twin->closes.load(), 1);
    EXPECT_TRUE(log.Contains("Unable to insert the socket decorator [NotifyOnDestructionSocketDecorator["));

    // The clash must not disturb the first registration: its socket is still open and its future
    // is still the one its own decorator holds, not one made for the twin.
    EXPECT_EQ(socket->closes.load(), 0);
    std::shared_ptr<threading::IFuture<void>> future;
    EXPECT_TRUE(manager_->TryGetDestructionFuture(socket->GetSocketId(), &future));
    EXPECT_EQ(future, std::static_pointer_cast<NotifyOnDestructionSocketDecorator>(decorated)->GetDestructionFuture());
}

TEST_F(ConnectionManagerTest, StopAllClosesEveryRegisteredSocketOnce) {
    const auto first = Socket(5002);
    const auto second = Socket(5003);
    const auto accepted = Socket(5004);
    // The decorators are held until the counts are checked, because dropping one would close its
    // socket and add to the count.
    std::shared_ptr<ISocket> firstDecorated;
    std::shared_ptr<ISocket> secondDecorated;
    ASSERT_TRUE(manager_->TryRegisterSocket(first, &firstDecorated));
    ASSERT_TRUE(manager_->TryRegisterSocket(second, &secondDecorated));
    // An accepted socket is registered without a decorator, yet StopAll has to close it as well.
    ASSERT_TRUE(manager_->TryRegisterTcpSocket(accepted));

    manager_->StopAll();
    // The second call must find nothing left to close, so each count stays at 1.
    manager_->StopAll();
    for (const auto& socket : {first, second, accepted}) {
        EXPECT_EQ(socket->closes.load(), 1) << socket->GetSocketId();
    }
    // An accepted socket makes no destruction future.
    std::shared_ptr<threading::IFuture<void>> future;
    EXPECT_FALSE(manager_->TryGetDestructionFuture(accepted->GetSocketId(), &future));
}

TEST_F(ConnectionManagerTest, SharedSocketsAreFoundWhileLiveAndOpen) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::CapturingLogSink log;
    std::shared_ptr<ISharedSocketProxy> out;
    // With no proxy registered the search simply reports failure.
    EXPECT_FALSE(manager_->TryGetFirstSharedSocket(&out));

    // One proxy for each case the search can meet: closed but alive, already destroyed, and
    // usable.
    auto closed = std::make_shared<FakeSharedSocketProxy>(SocketId(ProtocolType::kUdp, Port(6000)));
    closed->open = false;
    auto gone = std::make_shared<FakeSharedSocketProxy>(SocketId(ProtocolType::kUdp, Port(6001)));
    auto live = std::make_shared<FakeSharedSocketProxy>(SocketId(ProtocolType::kUdp, Port(6002)));
    // The promises for the closed and the destroyed proxy are never resolved, so a finished future
    // cannot be what makes those two disappear.
    const auto closedPromise = Promise();
    const auto gonePromise = Promise();
    const auto livePromise = Promise();
    ASSERT_TRUE(manager_->TryRegisterSharedSocket(closed, closedPromise->GetFuture()->Share()));
    ASSERT_TRUE(manager_->TryRegisterSharedSocket(gone, gonePromise->GetFuture()->Share()));
    ASSERT_TRUE(manager_->TryRegisterSharedSocket(live, livePromise->GetFuture()->Share()));
    // An identity already registered is refused even though the proxy is the same and the future
    // is new.
    EXPECT_FALSE(manager_->TryRegisterSharedSocket(live, Promise()->GetFuture()->Share()));
    // This was the last reference outside the manager. The lookup further down fails, so the
    // manager must not keep proxies alive itself.
    gone.reset();

    // The search must pass over the closed and the destroyed proxy and return the usable one; the
    // log line shows that the closed one was met on the way.
    ASSERT_TRUE(manager_->TryGetFirstSharedSocket(&out));
    EXPECT_EQ(out, live);
    EXPECT_TRUE(log.Contains("A closed shared socket was found [FakeProxy["));
    // The closed one was dropped by the search; a lookup by identity finds only live proxies.
    EXPECT_FALSE(manager_->TryGetSharedSocket(SocketId(ProtocolType::kUdp, Port(6000)), &out));
    EXPECT_FALSE(manager_->TryGetSharedSocket(SocketId(ProtocolType::kUdp, Port(6001)), &out));
    ASSERT_TRUE(manager_->TryGetSharedSocket(live->GetSocketId(), &out));
    EXPECT_EQ(out, live);

    // Once the socket under the proxy is destroyed, its entry goes and the identity is free.
    livePromise->Resolve();
    // The proxy is still alive and open here, so the lookup can fail only because the entry was
    // removed. It is checked without waiting, so the removal has to happen within Resolve.
    EXPECT_FALSE(manager_->TryGetSharedSocket(live->GetSocketId(), &out));
    EXPECT_TRUE(manager_->TryRegisterSharedSocket(live, Promise()->GetFuture()->Share()));
}

TEST_F(ConnectionManagerTest, ManagerMayGoBeforeItsDecorators) {
    const auto socket = Socket(5005);
    std::shared_ptr<ISocket> decorated;
    ASSERT_TRUE(manager_->TryRegisterSocket(socket, &decorated));
    // Taken from the decorator, because the manager that could look it up is about to be
    // destroyed.
    const auto future = std::static_pointer_cast<NotifyOnDestructionSocketDecorator>(decorated)->GetDestructionFuture();
    manager_.reset();
    // Destroying the manager does not close sockets whose decorators are still in use.
    EXPECT_EQ(socket->closes.load(), 0);
    decorated.reset();
    // The decorator completes its future by itself, with no manager left to help.
    EXPECT_EQ(future->WaitFor(10s), threading::FutureStatus::Ready);
    // The test's own reference keeps the socket alive, so this Close runs after both manager and
    // decorator are gone and must not reach back into either.
    socket->Close();
}

}  // namespace
}  // namespace network
}  // namespace tavrin
