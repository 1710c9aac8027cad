#include "Common/Threading/DispatcherWithDelay.h"
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace threading {
namespace {

using std::chrono::milliseconds;

// A serial dispatcher whose queued work runs when the test says so.
class QueueingDispatcher : public IDispatcher {
public:
    void Dispatch(std::function<void()>&& work, const char* description) override {
        dispatched.push_back(description);
        queue.push_back(std::move(work));
    }
    void Post(std::function<void()>&& work, const char* description) override {
        Dispatch(std::move(work), description);
    }
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return threadSafe; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "Queueing[]"; }

    void RunAll() {
        auto work = std::move(queue);
        queue.clear();
        for (auto& item : work) {
            item();
        }
    }

    bool threadSafe = true;
    std::vector<std::function<void()>> queue;
    std::vector<std::string> dispatched;
};

class DelayedDispatcherTest : public ::testing::Test {
protected:
    std::shared_ptr<IDispatcherWithDelay> Delayed() {
        return services_.dispatcherFactory->CreateDispatcherWithDelay(inner_, timers_);
    }

    static std::string Printed(const system::IPrintable& printable) {
        std::ostringstream stream;
        printable.Print(&stream);
        return stream.str();
    }

    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<QueueingDispatcher> inner_ = std::make_shared<QueueingDispatcher>();
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::vector<std::string> ran_;
};

TEST_F(DelayedDispatcherTest, WorkGoesThroughATimerAndThenTheInnerDispatch) {
    auto delayed = Delayed();
    auto handle = delayed->DispatchInCancelable(
        milliseconds(0), [this] { ran_.push_back("zero"); }, "zero delay");
    auto later = delayed->DispatchInCancelable(
        milliseconds(30), [this] { ran_.push_back("later"); }, "later");
    EXPECT_TRUE(inner_->queue.empty()) << "even a zero delay never runs inside the call";
    ASSERT_EQ(timers_->GetCreatedTimers().size(), 2u);
    EXPECT_EQ(timers_->GetCreatedTimers()[1], std::make_pair(std::chrono::microseconds(30000), std::string("later")));

    timers_->AdvanceBy(milliseconds(0));
    EXPECT_EQ(inner_->dispatched, (std::vector<std::string>{"zero delay"}));
    timers_->AdvanceBy(milliseconds(29));
    EXPECT_EQ(inner_->queue.size(), 1u);
    timers_->AdvanceBy(milliseconds(1));
    inner_->RunAll();
    EXPECT_EQ(ran_, (std::vector<std::string>{"zero", "later"}));
}

TEST_F(DelayedDispatcherTest, DisposingOrDroppingTheHandleCancelsWaitingWork) {
    auto delayed = Delayed();
    auto disposed = delayed->DispatchInCancelable(
        milliseconds(10), [this] { ran_.push_back("disposed"); }, "a");
    delayed->DispatchInCancelable(
        milliseconds(10), [this] { ran_.push_back("dropped"); }, "b");
    auto kept = delayed->DispatchInCancelable(
        milliseconds(10), [this] { ran_.push_back("kept"); }, "c");
    disposed->Dispose();
    timers_->AdvanceBy(milliseconds(10));
    inner_->RunAll();
    EXPECT_EQ(ran_, (std::vector<std::string>{"kept"}));
    kept->Dispose();  // after expiry: only stops an expired timer
}

TEST_F(DelayedDispatcherTest, PendingWorkOutlivesTheDecoratorButNotTheInnerDispatcher) {
    auto delayed = Delayed();
    auto survives = delayed->DispatchInCancelable(
        milliseconds(5), [this] { ran_.push_back("survives"); }, "a");
    delayed.reset();
    timers_->AdvanceBy(milliseconds(5));
    inner_->RunAll();
    EXPECT_EQ(ran_, (std::vector<std::string>{"survives"}));

    auto second = Delayed();
    auto dropped = second->DispatchInCancelable(
        milliseconds(5), [this] { ran_.push_back("dropped"); }, "b");
    second.reset();
    inner_.reset();
    EXPECT_NO_THROW(timers_->AdvanceBy(milliseconds(5)));
    EXPECT_EQ(ran_.size(), 1u);
}

TEST_F(DelayedDispatcherTest, RefusalOfTheInnerDispatcherDoesNotEscapeIntoTheTimer) {
    tavrin::test::CapturingLogSink sink;
    class Refusing : public QueueingDispatcher {
    public:
        void Dispatch(std::function<void()>&&, const char*) override { throw std::runtime_error("queue full"); }
    };
    auto refusing = std::make_shared<Refusing>();
    auto delayed = services_.dispatcherFactory->CreateDispatcherWithDelay(refusing, timers_);
    auto handle = delayed->DispatchInCancelable(
        milliseconds(1), [] {}, "refused");
    EXPECT_NO_THROW(timers_->AdvanceBy(milliseconds(1)));
    EXPECT_TRUE(sink.Contains("Unable to dispatch delayed work [refused] on [Queueing[]]: [queue full]"));
}

TEST_F(DelayedDispatcherTest, DispatchInIsNotSupported) {
    auto delayed = Delayed();
    auto safe = services_.dispatcherFactory->EnsureThreadSafety(delayed);
    for (IDispatcherWithDelay* dispatcher : {delayed.get(), static_cast<IDispatcherWithDelay*>(safe.get())}) {
        try {
            dispatcher->DispatchIn(
                milliseconds(1), [] {}, "never");
            FAIL();
        } catch (const system::TavrinException& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.substr(what.size() - 15), ": not supported");
            EXPECT_NE(what.find("Common/src/Threading/DispatcherWithDelay.cpp:"), std::string::npos);
        }
    }
    EXPECT_EQ(timers_->GetCreatedTimerCount(), 0u);
}

TEST_F(DelayedDispatcherTest, WrappersForwardAndNestTheirPrints) {
    auto delayed = Delayed();
    auto safe = services_.dispatcherFactory->EnsureThreadSafety(delayed);
    EXPECT_EQ(Printed(*safe),
              "ThreadsafeDispatcherWithDelay[innerDispatcher=DispatcherWithDelay[InnerDispatcher=Queueing[]]]");
    EXPECT_EQ(safe->GetDispatcherId(), inner_.get());
    std::shared_ptr<IDispatcher> asDispatcher = safe;
    asDispatcher->Post([this] { ran_.push_back("forwarded"); }, "post");
    inner_->RunAll();
    EXPECT_EQ(ran_, (std::vector<std::string>{"forwarded"}));
    auto handle = safe->DispatchInCancelable(
        milliseconds(1), [this] { ran_.push_back("delayed"); }, "delayed");
    timers_->AdvanceBy(milliseconds(1));
    inner_->RunAll();
    EXPECT_EQ(ran_.back(), "delayed");

    inner_->threadSafe = false;
    EXPECT_FALSE(delayed->IsThreadSafe()) << "thread-safe exactly when the inner dispatcher is";
    EXPECT_THROW(services_.dispatcherFactory->EnsureThreadSafety(delayed), system::TavrinException);
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
