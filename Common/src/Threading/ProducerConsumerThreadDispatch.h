#pragma once

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/ProducerConsumerThread.h"
#include "Common/Threading/ProducerConsumerThreadPolicies.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace threading {

// The ordinary dispatcher: one named consumer thread runs, one at a time and in order, the
// functions handed to it, behind a bounded queue. Work given to it before it runs or after it has
// stopped is refused with a log line; work that throws is logged and the thread keeps serving.
template <typename OverflowPolicy>
class ProducerConsumerThreadDispatch : public IDispatcher {
public:
    using Container = ProducerConsumerThreadPolicies::UseLockingStdContainer<std::function<void()>, OverflowPolicy>;
    using Pct = ProducerConsumerThread<std::function<void()>, Container>;

    static constexpr int64_t kStartTimeoutSeconds = 15;
    static constexpr int64_t kRefusalLogWindowSeconds = 5;

    // Starts the consumer thread and returns once it runs and its id is known.
    ProducerConsumerThreadDispatch(std::shared_ptr<Pct> producerConsumerThread,
                                   const std::shared_ptr<const FutureFactory>& futureFactory, bool alwaysQueue)
        : producerConsumerThread_(std::move(producerConsumerThread)),
          alwaysQueue_(alwaysQueue),
          logger_(std::make_shared<logging::Logger>("", boost::none, false)) {
        producerConsumerThread_->Start([logger = logger_](std::vector<std::function<void()>>* batch) {
            for (auto& work : *batch) {
                RunWork(work, logger);
            }
        });
        try {
            consumerThreadId_ = LearnConsumerThreadId(*futureFactory);
        } catch (...) {
            producerConsumerThread_->Stop();
            throw;
        }
    }

    ~ProducerConsumerThreadDispatch() override { producerConsumerThread_->Stop(); }

    void Dispatch(std::function<void()>&& work, const char* description) override {
        if (!alwaysQueue_ && std::this_thread::get_id() == consumerThreadId_) {
            work();
            return;
        }
        Post(std::move(work), description);
    }

    void Post(std::function<void()>&& work, const char* description) override {
        if (producerConsumerThread_->Produce(std::move(work))) {
            return;
        }
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(kRefusalLogWindowSeconds))
            << "Refusing work [" << (description != nullptr ? description : "") << "] on dispatcher [" << *this
            << "] that is not running";
    }

    bool RunningInThisThread() const override { return std::this_thread::get_id() == consumerThreadId_; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }

    void Print(std::ostream* stream) const override {
        *stream << "ProducerConsumerThreadDispatch[ProducerConsumerThread=" << *producerConsumerThread_ << "]";
    }

private:
    static void RunWork(std::function<void()>& work, const std::shared_ptr<logging::Logger>& logger) {
        try {
            work();
        } catch (const std::exception& e) {
            TAVRIN_LOG(logger, Error) << "Work on dispatcher thread ["
                                      << Thread::GetThreadNameWithId(std::this_thread::get_id()) << "] threw ["
                                      << e.what() << "]";
        } catch (...) {
            TAVRIN_LOG(logger, Error) << "Work on dispatcher thread ["
                                      << Thread::GetThreadNameWithId(std::this_thread::get_id())
                                      << "] threw an exception of unknown type";
        }
    }

    // The id goes through the same queue as any work, so it is learnt from the consumer's first item.
    std::thread::id LearnConsumerThreadId(const FutureFactory& futureFactory) {
        std::shared_ptr<IPromise<std::thread::id>> promise = futureFactory.CreatePromise<std::thread::id>("");
        auto future = promise->GetFuture();
        // A first function that the queue discards fails the promise at once instead of letting the
        // wait run into its time-out.
        auto failIfDiscarded = std::shared_ptr<void>(
            nullptr, [promise](void*) { promise->Fail("The dispatching PC thread discarded its first function"); });
        producerConsumerThread_->Produce([promise, failIfDiscarded] { promise->Resolve(std::this_thread::get_id()); });
        failIfDiscarded.reset();
        const FutureStatus status = future->WaitFor(std::chrono::seconds(kStartTimeoutSeconds));
        TAVRIN_CHECK(status == FutureStatus::Ready, "Timed out while waiting for dispatching PC thread to start after ["
                                                        << kStartTimeoutSeconds << "s"
                                                        << "]");
        std::thread::id consumerThreadId;
        try {
            consumerThreadId = future->Get();
        } catch (const std::exception& e) {
            TAVRIN_FAIL("Unable to start dispatching PC thread [" << *producerConsumerThread_ << "]: " << e.what());
        }
        return consumerThreadId;
    }

    const std::shared_ptr<Pct> producerConsumerThread_;
    const bool alwaysQueue_;
    const std::shared_ptr<logging::Logger> logger_;
    std::thread::id consumerThreadId_;
};

}  // namespace threading
}  // namespace tavrin
