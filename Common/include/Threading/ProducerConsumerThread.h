#pragma once

#include "Common/Container/ThreadsafeList.h"
#include "Common/Event/EventHandler.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/System/IPrintable.h"
#include "Common/System/ScopeExit.h"
#include "Common/Threading/HandOverBurst.h"
#include "Common/Threading/HeldMutexScope.h"
#include "Common/Threading/IStopConditionVariable.h"
#include "Common/Threading/NotifierAtThreadExit.h"
#include "Common/Threading/SafeStartStop.h"
#include "Common/Threading/Thread.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Common/Threading/ThreadFactory.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace threading {

// A bounded queue with one dedicated consumer thread ("PCT"). Producers on any thread hand items to
// Produce; the consumer thread takes them off in batches of at most MaxMsgToConsumeAtOnce and hands
// each batch to the consumer given to Start. The container policy decides the kind of queue, its
// capacity and what a full queue does. An exception from the consumer is logged at Error and the
// thread goes on serving. Made by ProducerConsumerThreadFactory; always owned by a shared pointer.
template <typename T, typename Container>
class ProducerConsumerThread : public std::enable_shared_from_this<ProducerConsumerThread<T, Container>>,
                               public IStopConditionVariable,
                               public system::IPrintable {
public:
    using ConsumerFunction = std::function<void(std::vector<T>*)>;
    using DelayFunction = std::function<boost::optional<std::chrono::microseconds>()>;
    using OverflowEventHandler =
        event::EventHandler<const T&, const std::string&, const std::shared_ptr<ProducerConsumerThread>&>;

    static constexpr int64_t kStopTimeoutSeconds = 4;
    static constexpr int64_t kOverflowWarningWindowSeconds = 2;

    ProducerConsumerThread(const std::string& name, std::shared_ptr<Container> container, size_t maxMsgToConsumeAtOnce,
                           std::shared_ptr<ThreadFactory> threadFactory,
                           std::shared_ptr<OverflowEventHandler> overflowEvent)
        : mutex_(std::make_shared<std::mutex>()),
          condition_(std::make_shared<std::condition_variable>()),
          threadExitNotifier_(std::make_shared<NotifierAtThreadExit>()),
          container_(std::move(container)),
          consumerState_(std::make_shared<ConsumerThread>(mutex_, condition_, container_, threadExitNotifier_,
                                                          maxMsgToConsumeAtOnce)),
          overflowEvent_(std::move(overflowEvent)),
          threadFactory_(std::move(threadFactory)),
          name_(name),
          logger_(std::make_shared<logging::Logger>("", boost::none, false)),
          maxMsgToConsumeAtOnce_(maxMsgToConsumeAtOnce) {}

    ProducerConsumerThread(const ProducerConsumerThread&) = delete;
    ProducerConsumerThread& operator=(const ProducerConsumerThread&) = delete;

    ~ProducerConsumerThread() override {
        startStop_.GuardedStop([this] { StopBody(); });
    }

    // Starts the consumer thread, named after the PCT with "-consumer", unless already started.
    void Start(const ConsumerFunction& consumer) {
        startStop_.GuardedStart([this, &consumer] { StartBody(consumer); });
    }

    // Queues the item, or hands it to the overflow policy. False, with the item dropped, when the
    // PCT is not started.
    bool Produce(T&& item) {
        if (!startStop_.IsStarted()) {
            return false;
        }
        container_->Push(std::move(item), OverflowHandler(), this, mutex_.get());
        WakeSleepingConsumer();
        return true;
    }

    bool Produce(const T& item) {
        if (!startStop_.IsStarted()) {
            return false;
        }
        container_->Push(item, OverflowHandler(), this, mutex_.get());
        WakeSleepingConsumer();
        return true;
    }

    // Queues the item like Produce but leaves a sleeping consumer asleep: a producer handing over a burst
    // wakes it once, with WakeSleepingConsumer, after the last item.
    bool ProduceWithoutWaking(T&& item) {
        if (!startStop_.IsStarted()) {
            return false;
        }
        container_->Push(std::move(item), OverflowHandler(), this, mutex_.get());
        return true;
    }

    // Queues the item like Produce; inside a hand-over burst of the calling thread (HandOverBurst) the
    // consumer is woken once, when the burst ends, rather than for each item.
    bool ProduceInBurst(T&& item) {
        if (!startStop_.IsStarted()) {
            return false;
        }
        container_->Push(std::move(item), OverflowHandler(), this, mutex_.get());
        if (!HandOverBurst::Defer(*consumerState_)) {
            WakeSleepingConsumer();
        }
        return true;
    }

    // Wakes the consumer if it sleeps.
    void WakeSleepingConsumer() { consumerState_->WakeIfSleeping(); }

    // Asks the consumer to end after its current batch, discards what is queued and waits for the
    // thread at most kStopTimeoutSeconds (not at all on the consumer thread itself).
    void Stop() {
        startStop_.GuardedStop([this] { StopBody(); });
    }

    bool IsStarted() const { return startStop_.IsStarted(); }

    const std::shared_ptr<OverflowEventHandler>& GetOverflowEventHandler() { return overflowEvent_; }

    // Runs on the consumer thread each time it ends, newest first; stays registered across restarts.
    void AddThreadExitHandler(std::function<void()>&& handler) {
        consumerState_->threadExitHandlers->PushFront(std::move(handler));
    }

    // Installs the one delegate that the consumer thread runs whenever the delay function returns
    // zero or less; the delay also bounds how long an idle consumer sleeps. Cleared by Stop.
    void ScheduleDelegate(std::function<void()>&& delegate, DelayFunction&& delayFunction) {
        {
            std::lock_guard<std::mutex> lock(*mutex_);
            TAVRIN_CHECK(!consumerState_->hasScheduledDelegate.load(),
                         "PCT doesn't support multiple scheduled delegates at this point");
            TAVRIN_CHECK(static_cast<bool>(delegate), "Delegate to schedule must be non-null");
            TAVRIN_CHECK(static_cast<bool>(delayFunction),
                         "Duration determining function to schedule delegate must be non-null");
            consumerState_->scheduledDelegate = std::move(delegate);
            consumerState_->delayFunction = std::move(delayFunction);
            consumerState_->hasScheduledDelegate.store(true);
        }
        // An idle consumer sleeps until an item arrives: wake it so the delegate's schedule applies.
        condition_->notify_all();
    }

    WaitForStopEndedReason WaitForStop(const std::chrono::microseconds& duration) override {
        return consumerState_->WaitForStop(duration);
    }

    void UnblockWaitingThreads() override {
        consumerState_->unblockRequested.store(true);
        // Passing through the mutex orders the flag before a waiter's check-then-wait, so the
        // wake-up cannot fall between the two and leave the waiter sleeping until its time-out. A
        // size manager that unblocks from inside its queue's check already holds the mutex.
        if (!HeldMutexScope::IsHeldByThisThread(mutex_.get())) {
            std::lock_guard<std::mutex> lock(*mutex_);
        }
        condition_->notify_all();
    }

    void Print(std::ostream* stream) const override {
        *stream << "PCT[Name=" << name_ << ", IsStarted=" << (startStop_.IsStarted() ? 1 : 0)
                << ", StopReq=" << (consumerState_->stopRequested.load() ? 1 : 0) << ", Thread=";
        const std::shared_ptr<Thread> thread = GetConsumerThread();
        if (thread) {
            *stream << Thread::IdAsPointer(thread->GetThreadId());
        } else {
            *stream << "N/A";
        }
        *stream << ", MaxMsgToConsumeAtOnce=" << maxMsgToConsumeAtOnce_ << ", " << *container_ << "]";
    }

private:
    // The state of the running consumer, shared by the PCT and the consumer thread, so that it
    // outlives the PCT when the thread is still finishing.
    class ConsumerThread : public HandOverBurst::IReceiver, public std::enable_shared_from_this<ConsumerThread> {
    public:
        ConsumerThread(std::shared_ptr<std::mutex> mutex, std::shared_ptr<std::condition_variable> condition,
                       std::shared_ptr<Container> container, std::shared_ptr<NotifierAtThreadExit> exitNotifier,
                       size_t maxMsgToConsumeAtOnce)
            : mutex(std::move(mutex)),
              condition(std::move(condition)),
              container(std::move(container)),
              exitNotifier(std::move(exitNotifier)),
              maxMsgToConsumeAtOnce(maxMsgToConsumeAtOnce),
              threadExitHandlers(std::make_shared<container::ThreadsafeList<std::function<void()>>>()) {
            batch.reserve(maxMsgToConsumeAtOnce);
        }

        void StartConsuming(const ConsumerFunction& consumerFunction, const std::shared_ptr<logging::Logger>& logger,
                            const std::string& name) {
            system::ScopeExit onExit([this, &logger, &name] { RunExitSequence(logger, name); });
            asserter.ResetThread();
            consumer = consumerFunction;
            TAVRIN_ASSERT_SAME_THREAD_FOR(asserter, "start a consumer thread for PCT");

            while (!stopRequested.load()) {
                // One failing batch or delegate must not end the thread: the PCT would stay started
                // and queue work that nothing ever runs.
                try {
                    RunOnePass();
                } catch (const std::exception& e) {
                    TAVRIN_LOG(logger, Error) << "Consumer of PCT [" << name << "] threw [" << e.what() << "]";
                } catch (...) {
                    TAVRIN_LOG(logger, Error) << "Consumer of PCT [" << name << "] threw an exception of unknown type";
                }
                batch.clear();
            }
        }

        void WakeIfSleeping() {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!sleeping.load(std::memory_order_relaxed)) {
                return;
            }
            // Through the mutex: a consumer that has marked itself sleeping but not yet begun to wait holds
            // it, so the notification cannot fall between its look at the queue and its wait.
            { std::lock_guard<std::mutex> lock(*mutex); }
            condition->notify_one();
        }

        void OnHandOverBurstEnd() override { WakeIfSleeping(); }

        std::weak_ptr<HandOverBurst::IReceiver> GetWeakHandOverReceiver() override { return this->weak_from_this(); }

        WaitForStopEndedReason WaitForStop(const std::chrono::microseconds& duration) {
            // What this thread's batch handed over so far must not wait behind the sleep.
            HandOverBurst::Flush();
            std::unique_lock<std::mutex> lock(*mutex);
            TAVRIN_ASSERT_SAME_THREAD_FOR(
                asserter, "wait on queue condition for [" << duration.count() << "us] for stop or time");
            const auto deadline = std::chrono::steady_clock::now() + duration;
            while (true) {
                if (unblockRequested.exchange(false)) {
                    return WaitForStopEndedReason::Unblocked;
                }
                if (stopRequested.load()) {
                    return WaitForStopEndedReason::StopRequested;
                }
                if (std::chrono::steady_clock::now() >= deadline) {
                    return WaitForStopEndedReason::TimedOut;
                }
                condition->wait_until(lock, deadline);
            }
        }

        const std::shared_ptr<std::mutex> mutex;
        const std::shared_ptr<std::condition_variable> condition;
        const std::shared_ptr<Container> container;
        const std::shared_ptr<NotifierAtThreadExit> exitNotifier;
        const size_t maxMsgToConsumeAtOnce;
        std::atomic<bool> stopRequested{false};
        std::atomic<bool> unblockRequested{false};
        // Set while the consumer waits for work: only then does a producer wake it.
        std::atomic<bool> sleeping{false};
        std::vector<T> batch;
        ThreadAsserter asserter;
        ConsumerFunction consumer;
        std::function<void()> scheduledDelegate;
        std::atomic<bool> hasScheduledDelegate{false};
        DelayFunction delayFunction;
        const std::shared_ptr<container::ThreadsafeList<std::function<void()>>> threadExitHandlers;

    private:
        bool HasWork() const { return !container->IsEmpty() || stopRequested.load(); }

        void RunOnePass() {
            if (container->TryPop(&batch, mutex.get(), maxMsgToConsumeAtOnce)) {
                // What the batch hands over to other consumers wakes each of them once, at its end.
                const HandOverBurst::Scope burst;
                consumer(&batch);
                batch.clear();
            }
            if (hasScheduledDelegate.load()) {
                boost::optional<std::chrono::microseconds> delay = delayFunction();
                if (delay && delay->count() <= 0) {
                    {
                        const HandOverBurst::Scope burst;
                        scheduledDelegate();
                    }
                    delay = delayFunction();
                }
                if (stopRequested.load()) {
                    return;
                }
                std::unique_lock<std::mutex> lock(*mutex);
                if (!delay) {
                    Sleep(lock, [this] { return HasWork(); });
                } else if (delay->count() > 0) {
                    Sleep(
                        lock, [this] { return HasWork(); }, *delay);
                }
                return;
            }
            std::unique_lock<std::mutex> lock(*mutex);
            Sleep(lock, [this] { return HasWork() || hasScheduledDelegate.load(); });
        }

        // Waits, with the mutex held, until the predicate holds (or the time is up), marked as sleeping so
        // that producers wake it. The mark comes before the look at the queue, and a producer's push before
        // its look at the mark, each with a full fence between: either the consumer sees the item or the
        // producer sees the mark.
        template <typename Predicate>
        void Sleep(std::unique_lock<std::mutex>& lock, Predicate predicate,
                   std::optional<std::chrono::microseconds> limit = std::nullopt) {
            sleeping.store(true, std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (limit) {
                condition->wait_for(lock, *limit, predicate);
            } else {
                condition->wait(lock, predicate);
            }
            sleeping.store(false, std::memory_order_relaxed);
        }

        void RunExitSequence(const std::shared_ptr<logging::Logger>& logger, const std::string& name) {
            stopRequested.store(false);
            consumer = nullptr;
            container->Clear(mutex.get());
            threadExitHandlers->Visit([&logger, &name](const std::function<void()>& handler) {
                try {
                    handler();
                } catch (const std::exception& e) {
                    TAVRIN_LOG(logger, Error)
                        << "Thread-exit handler of PCT [" << name << "] threw [" << e.what() << "]";
                }
            });
            exitNotifier->NotifyThreadHasExited();
        }
    };

    void StartBody(const ConsumerFunction& consumer) {
        TAVRIN_CHECK(static_cast<bool>(consumer), "Cannot start with a null consumer on PCT [" << *this << "]");
        WaitForPreviousConsumerThread();
        threadExitNotifier_->Reset();
        std::shared_ptr<ConsumerThread> state = consumerState_;
        auto thread = threadFactory_->RunBackgroundThread(
            [state, consumer, logger = logger_, name = name_] { state->StartConsuming(consumer, logger, name); },
            name_ + "-consumer", logger_, true);
        std::lock_guard<std::mutex> lock(consumerThreadMutex_);
        consumerThread_ = std::move(thread);
    }

    // A consumer thread left running by a stop on the consumer thread itself, or by a stop that
    // timed out, still uses the shared state: a new start waits for it to end rather than sharing it.
    void WaitForPreviousConsumerThread() {
        if (!GetConsumerThread()) {
            return;
        }
        const bool onConsumerThread = consumerState_->asserter.TryIsSameThread(nullptr).value_or(false);
        const bool exited = threadExitNotifier_->WaitForThreadToExitMicroseconds(
            onConsumerThread ? std::chrono::microseconds(0) : std::chrono::seconds(kStopTimeoutSeconds));
        TAVRIN_CHECK(exited, "Cannot start PCT [" << *this << "] while its previous consumer thread is still running");
    }

    void StopBody() {
        {
            std::lock_guard<std::mutex> lock(*mutex_);
            consumerState_->hasScheduledDelegate.store(false);
            consumerState_->stopRequested.store(true);
        }
        condition_->notify_all();
        if (consumerState_->asserter.TryIsSameThread(nullptr).value_or(false)) {
            return;
        }
        const bool exited =
            threadExitNotifier_->WaitForThreadToExitMicroseconds(std::chrono::seconds(kStopTimeoutSeconds));
        TAVRIN_DEBUG_ASSERT(
            exited, "It took longer than [" << kStopTimeoutSeconds << "s] for the PCT [" << *this << "] to end.");
    }

    auto OverflowHandler() {
        return [this](const T& item, const std::string& text) {
            if (overflowEvent_->GetListenerCount() == 0) {
                TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(kOverflowWarningWindowSeconds))
                    << "Overflow at PCT with error message [" << text << "], this: [" << *this << "].";
            }
            overflowEvent_->Trigger(item, text, this->shared_from_this());
        };
    }

    std::shared_ptr<Thread> GetConsumerThread() const {
        std::lock_guard<std::mutex> lock(consumerThreadMutex_);
        return consumerThread_;
    }

    const std::shared_ptr<std::mutex> mutex_;
    const std::shared_ptr<std::condition_variable> condition_;
    const std::shared_ptr<NotifierAtThreadExit> threadExitNotifier_;
    const std::shared_ptr<Container> container_;
    const std::shared_ptr<ConsumerThread> consumerState_;
    const std::shared_ptr<OverflowEventHandler> overflowEvent_;
    const std::shared_ptr<ThreadFactory> threadFactory_;
    const std::string name_;
    const std::shared_ptr<logging::Logger> logger_;
    const uint64_t maxMsgToConsumeAtOnce_;
    SafeStartStop startStop_;
    mutable std::mutex consumerThreadMutex_;
    std::shared_ptr<Thread> consumerThread_;
};

}  // namespace threading
}  // namespace tavrin
