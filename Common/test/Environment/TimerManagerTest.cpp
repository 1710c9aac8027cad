/*
 * Tests a manager that wraps timers in decorators and reports through futures when those
 * decorators are destroyed. The fixture runs a one-thread loop and builds the factories; tests
 * register a timer, keep the decorator and then release it to trigger the clean-up. Stopping a
 * timer and destroying its decorator are separate events, and several tests check that the first
 * doesn't resolve the future. Because the last reference matters, the order in which local
 * pointers are reset is part of what is tested.
 */
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimer.h"
#include "Common/Environment/NotifyOnDestructionTimerDecoratorFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Environment/TimerFactory.h"
#include "Common/Environment/TimerManagerFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/StrandFactory.h"
#include "Environment/IoService.h"
#include "Environment/NotifyOnDestructionTimerDecorator.h"
#include "Environment/TimerManager.h"
#include "Environment/Work.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>

namespace tavrin {
namespace environment {
namespace {

using namespace std::chrono_literals;
using threading::FutureStatus;

// Holds the loop, its Work and the manager for one test. The thread must be joined before the
// fixture dies, since destroying a joinable std::thread terminates the program.
class TimerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ioService_ = std::make_shared<IoService>(1, true);
        // Created before the thread starts, so that Run doesn't return for lack of work.
        work_ = std::make_shared<Work>(ioService_);
        loop_ = std::thread([this] { ioService_->Run(); });
        auto disposableFactory = std::make_shared<disposable::DisposableFactory>();
        auto eventHandlerFactory = std::make_shared<event::EventHandlerFactory>(disposableFactory);
        futureFactory_ = std::make_shared<threading::FutureFactory>(disposableFactory, eventHandlerFactory,
                                                                    std::make_shared<TimeProvider>());
        logger_ = std::make_shared<logging::Logger>("TimerManager", boost::none, false);
        timerFactory_ = std::make_shared<TimerFactory>(std::make_shared<threading::StrandFactory>(nullptr, logger_),
                                                       nullptr, disposableFactory);
        managerFactory_ = std::make_shared<TimerManagerFactory>(
            futureFactory_, std::make_shared<NotifyOnDestructionTimerDecoratorFactory>(futureFactory_),
            eventHandlerFactory);
        manager_ = managerFactory_->CreateTimerManager(logger_);
    }

    void TearDown() override {
        manager_.reset();
        StopLoop();
    }

    // Can be called early by a test and again by TearDown; the joinable check makes the second
    // call harmless.
    void StopLoop() {
        work_.reset();
        if (loop_.joinable()) {
            loop_.join();
        }
    }

    // Gives back the decorator, not the timer itself, so the caller's pointer decides when
    // destruction is reported. EXPECT_TRUE doesn't end the test, so after a refused registration
    // the result may be null.
    std::shared_ptr<ITimer> Register(const std::chrono::microseconds& timeout) {
        auto timer = timerFactory_->CreateTimer(ioService_, timeout, "managed");
        std::shared_ptr<ITimer> decorated;
        EXPECT_TRUE(manager_->TryRegisterTimer(timer, &decorated));
        return decorated;
    }

    // Runs nothing but waits until the timer's strand has handled what was queued before.
    static void Drain(ITimer& timer) {
        std::promise<void> done;
        timer.Post([&] { done.set_value(); }, "drain");
        done.get_future().get();
    }

    std::shared_ptr<IoService> ioService_;
    std::shared_ptr<Work> work_;
    std::thread loop_;
    std::shared_ptr<threading::FutureFactory> futureFactory_;
    std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<TimerFactory> timerFactory_;
    std::shared_ptr<TimerManagerFactory> managerFactory_;
    std::shared_ptr<TimerManager> manager_;
};

// A timer can be registered once. The second attempt returns false, leaves the output pointer
// null, and causes one debug assertion and a log message; the first decorator remains usable.
TEST_F(TimerManagerTest, SecondRegistrationOfATimerIsRefused) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink sink;
    auto timer = timerFactory_->CreateTimer(ioService_, 1s, "twice");
    std::shared_ptr<ITimer> first;
    ASSERT_TRUE(manager_->TryRegisterTimer(timer, &first));
    std::shared_ptr<ITimer> second;
    EXPECT_FALSE(manager_->TryRegisterTimer(timer, &second));
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(sink.Contains("Unable to insert the timer [Timer[InitialTimeout=1000ms"));
    EXPECT_EQ(expectedDebugAssertions.Count(), 1u);
    std::ostringstream printed;
    printed << *first;
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(printed.str().rfind("NotifyOnDestructionTimerDecorator[Timer[InitialTimeout=1000ms", 0), 0u);
    EXPECT_EQ(first->Unwrap(), timer);
}

TEST_F(TimerManagerTest, HandlersSeeTheDecoratorAndReleasingItStopsTheTimerAndResolvesTheFuture) {
    auto decorated = Register(1ms);
    std::promise<std::shared_ptr<ITimer>> seen;
    decorated->RegisterTimeoutHandler([&](const std::shared_ptr<ITimer>& timer) { seen.set_value(timer); });
    decorated->Start();
    // get moves the pointer out of the promise's shared state. No reference stays behind there,
    // and the later reset can release the decorator.
    EXPECT_EQ(seen.get_future().get(), decorated);

    auto longRunning = Register(10s);
    longRunning->RegisterTimeoutHandler([](const std::shared_ptr<ITimer>&) {});
    longRunning->Start();
    // Weak, so that watching the wrapped timer doesn't affect its lifetime.
    std::weak_ptr<ITimer> wrapped = longRunning->Unwrap();
    auto allGone = manager_->GetAllDestructionFutures();
    EXPECT_EQ(allGone->WaitFor(0us), FutureStatus::Timeout);
    decorated.reset();
    // The future covers both timers, and longRunning is still held.
    EXPECT_EQ(allGone->WaitFor(0us), FutureStatus::Timeout);
    // Taken while the decorator still lives: the strong reference keeps the inner timer available
    // for the IsStopped check after the decorator is gone.
    auto wrappedTimer = wrapped.lock();
    longRunning.reset();
    EXPECT_EQ(allGone->WaitFor(std::chrono::microseconds(5s)), FutureStatus::Ready);
    EXPECT_TRUE(wrappedTimer->IsStopped());
    // The clean-up dropped both mappings: nothing left to wait for.
    EXPECT_EQ(manager_->GetAllDestructionFutures()->WaitFor(std::chrono::microseconds(5s)), FutureStatus::Ready);
}

TEST_F(TimerManagerTest, StopAllStopsEveryTimerButKeepsWaitingForHeldDecorators) {
    std::vector<std::shared_ptr<ITimer>> timers;
    for (int i = 0; i < 3; ++i) {
        timers.push_back(Register(10s));
        timers.back()->RegisterTimeoutHandler([](const std::shared_ptr<ITimer>&) {});
        timers.back()->Start();
    }
    manager_->StopAll();
    for (const auto& timer : timers) {
        EXPECT_TRUE(timer->IsStopped());
    }
    auto allGone = manager_->GetAllDestructionFutures();
    // Lets the first timer's strand finish what StopAll may have queued. The Timeout below then
    // reflects the held decorators and not just a loop that is lagging behind.
    Drain(*timers.front());
    EXPECT_EQ(allGone->WaitFor(0us), FutureStatus::Timeout);
    // Drops the decorators; the joint future can resolve now, though the timers were stopped long
    // before.
    timers.clear();
    EXPECT_EQ(allGone->WaitFor(std::chrono::microseconds(5s)), FutureStatus::Ready);
}

TEST_F(TimerManagerTest, TimerErrorIsReportedAndStopsTheTimer) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink sink;
    auto decorated = Register(10s);
    decorated->RegisterTimeoutHandler([](const std::shared_ptr<ITimer>&) {});
    decorated->Start();
    // Passes the wrapped timer, which is also the one named in the log; the decorator must report
    // the stop as well. The text shows 10s as 10000ms.
    manager_->StopDueToError(5, "broken", decorated->Unwrap());
    EXPECT_TRUE(decorated->IsStopped());
    EXPECT_TRUE(sink.Contains("An error occurred on timer [Timer[InitialTimeout=10000ms"));
    EXPECT_TRUE(sink.Contains("], it will be closed. The error message was [broken]. The Error code was [5]."));
}

// Destroying a decorator after its manager must still resolve the decorator's own future, with no
// manager left to update.
TEST_F(TimerManagerTest, CleanUpAfterTheManagerIsGoneOnlyResolves) {
    auto decorated = Register(10s);
    auto decorator = std::dynamic_pointer_cast<NotifyOnDestructionTimerDecorator>(decorated);
    ASSERT_NE(decorator, nullptr);
    auto destroyed = decorator->GetDestructionFuture();
    // The cast produced a second owner. Without this reset, releasing decorated below would not
    // destroy the object and the future would stay pending.
    decorator.reset();
    manager_->StopAll();
    manager_.reset();
    decorated.reset();
    EXPECT_EQ(destroyed->WaitFor(std::chrono::microseconds(5s)), FutureStatus::Ready);
}

// The manager goes when its owner lets it go, whatever its timers' state: they hold it weakly.
TEST_F(TimerManagerTest, AManagerLetGoIsGoneWhileItsTimersLive) {
    auto decorated = Register(10s);
    decorated->RegisterTimeoutHandler([](const std::shared_ptr<ITimer>&) {});
    decorated->Start();
    const std::weak_ptr<TimerManager> weak = manager_;
    manager_.reset();
    // Checked right after the reset while a started timer is alive, so any strong reference from
    // the timer or its handlers would show here.
    EXPECT_TRUE(weak.expired());
    decorated->Stop();
    // Waits for work that Stop may have queued on the strand before the state is read.
    Drain(*decorated);
    EXPECT_TRUE(decorated->IsStopped());
    auto decorator = std::dynamic_pointer_cast<NotifyOnDestructionTimerDecorator>(decorated);
    ASSERT_NE(decorator, nullptr);
    auto destroyed = decorator->GetDestructionFuture();
    decorator.reset();
    decorated.reset();
    EXPECT_EQ(destroyed->WaitFor(std::chrono::microseconds(5s)), FutureStatus::Ready);
}

TEST_F(TimerManagerTest, DestructionFutureResolvesEvenWhenTheLoopHasStopped) {
    auto decorated = Register(10s);
    auto allGone = manager_->GetAllDestructionFutures();
    // The loop thread is joined before the decorator goes, so resolving the future can't depend on
    // a handler running there.
    StopLoop();
    decorated.reset();
    EXPECT_EQ(allGone->WaitFor(std::chrono::microseconds(5s)), FutureStatus::Ready);
}

}  // namespace
}  // namespace environment
}  // namespace tavrin
