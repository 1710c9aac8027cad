/*
 * Tests how an acceptor manager registers acceptors, closes them and reports when they are gone.
 * Registering hands back a decorator around the acceptor, and the decorator's lifetime drives the
 * rest: dropping it closes the acceptor, completes the destruction future and frees the acceptor
 * to be registered again. A fake acceptor counts its Close calls and does everything on the
 * calling thread, so most effects can be checked right after the call that causes them.
 */
#include "Common/Network/AcceptorManagerFactory.h"
#include "Network/AcceptorManager.h"
#include "NetworkTestServices.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;

// An acceptor whose Close raises its closed event at once, on the calling thread.
class FakeAcceptor : public IAcceptor, public std::enable_shared_from_this<FakeAcceptor> {
public:
    explicit FakeAcceptor(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
        : closedEvent_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()),
          acceptEvent_(eventHandlerFactory->CreateEventHandler<AcceptEvent>()) {}

    std::atomic<int> closes{0};

    void Print(std::ostream* stream) const override { *stream << "FakeAcceptor[]"; }
    // Work runs inline here and in Post, before the call returns, in line with RunningInThisThread
    // answering true.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    // There is no guard against repeated calls: each one is counted and raises the event again, so
    // the tests see every Close the manager or decorator makes. shared_from_this needs an object
    // owned by a shared_ptr, hence the make_shared in the fixture.
    void Close() override {
        ++closes;
        closedEvent_->Trigger(shared_from_this());
    }
    void StartAccepting() override {}
    std::unique_ptr<disposable::IDisposable> RegisterAcceptEventHandler(const AcceptListenerType& listener) override {
        return acceptEvent_->AddListener(listener, std::string());
    }
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override {
        return closedEvent_->AddListener(listener, std::string());
    }
    Port GetPort() const override { return Port(0); }
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        disposables_.AddDisposable(std::move(disposable));
    }
    std::shared_ptr<IAcceptor> Unwrap() override { return shared_from_this(); }

private:
    using ClosedEvent = event::EventHandler<const std::shared_ptr<IAcceptor>&>;
    using AcceptEvent = event::EventHandler<const int&, const std::string&, const std::shared_ptr<ISocket>&>;

    const std::shared_ptr<ClosedEvent> closedEvent_;
    const std::shared_ptr<AcceptEvent> acceptEvent_;
    disposable::DisposableList disposables_;
};

class AcceptorManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeAcceptor> Acceptor() { return std::make_shared<FakeAcceptor>(services_.eventHandlerFactory); }

    // Must stay declared before manager_, whose initializer uses it.
    test::NetworkTestServices services_;
    std::shared_ptr<AcceptorManager> manager_ = services_.acceptorManagerFactory->CreateAcceptorManager(
        std::make_shared<logging::Logger>("Acceptor", boost::none, false));
};

TEST_F(AcceptorManagerTest, RegistersOnceAndClosesOnce) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::CapturingLogSink log;
    // With nothing registered there is nothing to wait for, so the combined future is ready at
    // once.
    EXPECT_EQ(manager_->GetAllDestructionFutures()->WaitFor(0us), threading::FutureStatus::Ready);

    const auto acceptor = Acceptor();
    std::shared_ptr<IAcceptor> decorated;
    ASSERT_TRUE(manager_->TryRegisterAcceptor(acceptor, &decorated));
    // The caller gets a wrapper, not the acceptor itself; Unwrap leads back to the original.
    EXPECT_NE(decorated, acceptor);
    EXPECT_EQ(decorated->Unwrap(), acceptor);

    std::shared_ptr<IAcceptor> second;
    EXPECT_FALSE(manager_->TryRegisterAcceptor(acceptor, &second));
    // A refused registration leaves the output pointer null.
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(log.Contains("Unable to insert the acceptor [FakeAcceptor[]] in the connections collection"));

    // The first call closes the acceptor, and the closed event raised inside Close takes it out of
    // the connections collection. The second call therefore finds nothing to close and the count
    // stays at 1.
    manager_->CloseAll();
    manager_->CloseAll();
    EXPECT_EQ(acceptor->closes.load(), 1);

    // Closed but still decorated: the mapping refuses a new registration, which closes it again.
    EXPECT_FALSE(manager_->TryRegisterAcceptor(acceptor, &second));
    // The message now names the decorator collection: closing emptied the acceptor's place in the
    // first collection, but its decorator is still alive and keeps its place in the second.
    EXPECT_TRUE(log.Contains("Unable to insert the acceptor decorator [FakeAcceptor[]] in the decorator collection"));
    EXPECT_EQ(acceptor->closes.load(), 2);

    const auto allGone = manager_->GetAllDestructionFutures();
    // Closing alone does not complete the future; the decorator has to be destroyed.
    EXPECT_EQ(allGone->WaitFor(0us), threading::FutureStatus::Timeout);
    decorated.reset();
    EXPECT_EQ(allGone->WaitFor(10s), threading::FutureStatus::Ready);
    // Three closes in all: one from CloseAll, one from the refused registration and one from the
    // dropped decorator.
    EXPECT_EQ(acceptor->closes.load(), 3);
    // Everything of the first registration is gone: the acceptor registers again.
    EXPECT_TRUE(manager_->TryRegisterAcceptor(acceptor, &decorated));
}

TEST_F(AcceptorManagerTest, DroppedDecoratorClosesItsAcceptorAndManagerMayGoFirst) {
    const auto acceptor = Acceptor();
    std::shared_ptr<IAcceptor> decorated;
    ASSERT_TRUE(manager_->TryRegisterAcceptor(acceptor, &decorated));
    // Destroying the manager closes nothing. The decorator still closes its acceptor afterwards,
    // so it must not depend on the manager being alive.
    manager_.reset();
    EXPECT_EQ(acceptor->closes.load(), 0);
    decorated.reset();
    EXPECT_EQ(acceptor->closes.load(), 1);
}

}  // namespace
}  // namespace network
}  // namespace tavrin
