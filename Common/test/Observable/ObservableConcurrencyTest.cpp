/*
 * Runs subjects, created observables and operators from several threads at once and checks what
 * their subscribers saw. The guarantees tested are serialised delivery, no deadlock when subjects
 * push into each other, disposal that waits for a running callback, and one completion from many
 * producers. Most tests follow one path: subscribe, start producer threads, join them, then read
 * the results, so the final reads need no lock. Callbacks hold references to locals of the test,
 * so those locals must outlive both the subscriptions and the threads.
 */
#include "Common/Observable/MergeObservable.h"

#include "ObservableTestSupport.h"

#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace observable {
namespace test {
namespace {

constexpr int kThreads = 4;
constexpr int kValuesPerThread = 200;

// Collects the values one subscriber receives; a subject's deliveries are serialised, so no lock is needed
// beyond what makes the final read safe.
struct Sequence {
    std::mutex mutex;
    std::vector<int> values;

    // The subscriber keeps a pointer to this object, so a Sequence must neither move nor die while
    // subscribed. The tests therefore size their vector up front or hold each one by unique_ptr.
    IntSubscriber Subscriber() {
        return IntSubscriber([this](int value) {
            std::lock_guard<std::mutex> lock(mutex);
            values.push_back(value);
        });
    }
};

TEST(SubjectConcurrencyTest, EverySubscriberSeesEveryValueOnceAndInOneOrder) {
    Services services;
    auto subject = services.factory->CreateSubject<int, std::string>();
    Sequence first;
    Sequence second;
    Disposable a = subject->Subscribe(first.Subscriber());
    Disposable b = subject->Subscribe(second.Subscriber());
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    Disposable probe = subject->Subscribe(IntSubscriber([&](int) {
        // fetch_add returns the count before the increment, so anything but 0 means another
        // delivery is inside this callback at the same moment.
        if (inside.fetch_add(1) != 0) {
            overlapped = true;
        }
        inside.fetch_sub(1);
    }));

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&subject, t] {
            for (int i = 0; i < kValuesPerThread; ++i) {
                // Gives each thread its own range, 0 to 199 for thread 0 and 200 to 399 for thread
                // 1, so the 800 values are distinct and a lost or repeated one shows up after
                // sorting.
                subject->OnNext(t * kValuesPerThread + i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(overlapped) << "deliveries of one subject never overlap";
    ASSERT_EQ(first.values.size(), static_cast<size_t>(kThreads * kValuesPerThread));
    // Compared unsorted: the order across threads is free, but both subscribers must have seen the
    // same one.
    EXPECT_EQ(first.values, second.values);
    std::vector<int> sorted = first.values;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kThreads * kValuesPerThread; ++i) {
        ASSERT_EQ(sorted[i], i);
    }
}

// Every party waits until all have arrived.
class Barrier {
public:
    explicit Barrier(int parties) : parties_(parties) {}

    void Arrive() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waiters watch the generation and not the arrival count, which is already back at 0 when
        // they wake. With three parties, the first two wait on generation 0, and the third resets
        // the count and moves to generation 1, freeing both and leaving the barrier ready for the
        // next round.
        const uint64_t generation = generation_;
        if (++arrived_ == parties_) {
            arrived_ = 0;
            ++generation_;
            changed_.notify_all();
            return;
        }
        changed_.wait(lock, [&] { return generation_ != generation; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const int parties_;
    int arrived_ = 0;
    uint64_t generation_ = 0;
};

// Aborts the process when the test has not finished in time: a thread waiting for ever cannot be joined.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              // Returns the predicate's value, so it is false only when the limit has passed with
              // done_ still unset; spurious wakeups just wait on.
              if (!changed_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "Watchdog: the test still runs after %lld s\n",
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          }) {}

    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex so the change cannot fall between the watching thread's check of
            // done_ and its going to sleep, where the notification would be missed.
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    // Must stay the last member: members are initialised in declaration order, and the thread uses
    // the mutex, condition and flag as soon as it starts.
    std::thread thread_;
};

// Subjects in a ring, one pushing thread per subject: each subscriber, on a thread's own value, waits until every
// thread holds the turn of its subject, then pushes into the next subject of the ring, so every round closes a
// cycle of threads each waiting for the next one's turn. Every push still arrives once, at its subject.
TEST(SubjectConcurrencyTest, PushesThatWouldWaitInACycleAreDeliveredByTheTurnsHolder) {
    constexpr int kRounds = 300;
    // Declared first and so destroyed last, which puts both ring sizes and their cleanup under the
    // one 60 second limit.
    const Watchdog watchdog(std::chrono::seconds(60));
    for (const int ringSize : {2, 3}) {
        SCOPED_TRACE("ring of " + std::to_string(ringSize));
        Services services;
        std::vector<std::shared_ptr<IntSubject>> subjects;
        for (int index = 0; index < ringSize; ++index) {
            subjects.push_back(services.factory->CreateSubject<int, std::string>());
        }
        Barrier allHoldTheirTurn(ringSize);
        std::vector<Sequence> received(ringSize);
        std::vector<Disposable> subscriptions;
        for (int index = 0; index < ringSize; ++index) {
            subscriptions.push_back(subjects[index]->Subscribe(received[index].Subscriber()));
            // Own values are >= 0; forwarded ones are negative and end there.
            subscriptions.push_back(subjects[index]->Subscribe(IntSubscriber([&, index](int value) {
                // Forwarded values must stop here. Passing one on would circulate it for ever and
                // add an extra arrival at the barrier.
                if (value < 0) {
                    return;
                }
                // Makes the cycle certain instead of a matter of luck: no thread pushes onwards
                // until every thread is inside a delivery of its own subject.
                allHoldTheirTurn.Arrive();
                // Subtracting 1 keeps a forwarded 0 negative, as -1. In a ring of 3, thread 1
                // pushes 7 in round 2, and subject 2 then receives -8.
                subjects[(index + 1) % ringSize]->OnNext(-value - 1);
            })));
        }
        std::vector<std::thread> threads;
        for (int index = 0; index < ringSize; ++index) {
            threads.emplace_back([&, index] {
                for (int round = 0; round < kRounds; ++round) {
                    subjects[index]->OnNext(round * ringSize + index);
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        for (int index = 0; index < ringSize; ++index) {
            // The previous subject in the ring. Adding ringSize keeps the remainder from going
            // negative: index 0 in a ring of 3 gives 2.
            const int from = (index + ringSize - 1) % ringSize;
            std::vector<int> expected;
            for (int round = 0; round < kRounds; ++round) {
                expected.push_back(round * ringSize + index);
                expected.push_back(-(round * ringSize + from) - 1);
            }
            std::vector<int> values = received[index].values;
            // Sorted because own and forwarded values may interleave in any order; only their
            // presence, once each, is checked.
            std::sort(values.begin(), values.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(values, expected) << "subject " << index;
        }
    }
}

TEST(SubjectConcurrencyTest, DisposeWaitsForARunningCallbackAndNothingFollows) {
    Services services;
    auto subject = services.factory->CreateSubject<int, std::string>();
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::atomic<int> callsAfterDispose{0};
    std::atomic<bool> disposed{false};
    Disposable subscription = subject->Subscribe(IntSubscriber([&](int value) {
        // Read on entry, so a value 2 delivered before disposal returned is not counted, while a
        // call starting after it is.
        if (disposed) {
            ++callsAfterDispose;
        }
        if (value == 1) {
            inside = true;
            WaitUntil([&] { return release.load(); });
            finished = true;
        }
    }));
    std::thread producer([&] {
        subject->OnNext(1);
        subject->OnNext(2);
    });
    WaitUntil([&] { return inside.load(); });
    // The release needs its own thread because this one blocks in the disposal below. The short
    // sleep gives that disposal time to start while the callback is still running.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        release = true;
    });
    subscription.reset();
    disposed = true;
    EXPECT_TRUE(finished) << "disposal returned only after the running call ended";
    producer.join();
    releaser.join();
    EXPECT_EQ(callsAfterDispose, 0);
}

TEST(SubjectConcurrencyTest, SubscribingWhileAnotherThreadDeliversIsNotBlockedByTheDelivery) {
    Services services;
    auto subject = services.factory->CreateSubject<int, std::string>();
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    Disposable slow = subject->Subscribe(IntSubscriber([&](int) {
        inside = true;
        // Longer than the subscription is given below: the test releases it in any case.
        tavrin::test::WaitUntil([&] { return release.load(); }, std::chrono::seconds(60));
    }));
    std::thread producer([&] { subject->OnNext(1); });
    // Bounded waits, whose results count.
    const bool delivering = tavrin::test::WaitUntil([&] { return inside.load(); });
    Recorder recorder;
    // On a thread of its own, so that a subscription that waits for the delivery fails the test instead of
    // hanging it.
    auto subscribing = std::async(std::launch::async, [&] { return subject->Subscribe(recorder.Subscriber()); });
    // Results are kept in variables and checked at the end. A failing assertion that returned here
    // would destroy a producer thread still joinable, which terminates the process.
    const bool subscribedDuringDelivery =
        delivering && subscribing.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Has to come before get(): if the subscription is waiting for the delivery, get() would
    // otherwise wait along with it.
    release = true;
    subscribing.get().reset();
    producer.join();
    EXPECT_TRUE(delivering) << "the slow subscriber never received the value";
    EXPECT_TRUE(subscribedDuringDelivery) << "subscribing waited for the delivery on the other thread";
}

TEST(BehaviorSubjectConcurrencyTest, NewSubscribersSeeAnUnbrokenRunOfValues) {
    Services services;
    auto subject = services.factory->CreateBehaviorSubject<int, std::string>(0);
    constexpr int kValues = 2000;
    std::thread producer([&] {
        for (int i = 1; i <= kValues; ++i) {
            subject->OnNext(i);
        }
    });
    std::vector<std::unique_ptr<Sequence>> sequences;
    std::vector<Disposable> subscriptions;
    for (int s = 0; s < 20; ++s) {
        sequences.push_back(std::make_unique<Sequence>());
        // Subscribes while the producer is running, so each subscriber joins at an arbitrary
        // point. One that joins at 700 must receive 700, 701 and so on up to 2000, with no gap
        // between the current value and the live ones.
        subscriptions.push_back(subject->Subscribe(sequences.back()->Subscriber()));
    }
    producer.join();
    for (const auto& sequence : sequences) {
        ASSERT_FALSE(sequence->values.empty());
        for (size_t i = 1; i < sequence->values.size(); ++i) {
            ASSERT_EQ(sequence->values[i], sequence->values[i - 1] + 1) << "no value lost or repeated";
        }
        // Holds even for a subscriber that came after the last push, which receives just the
        // current value, 2000.
        EXPECT_EQ(sequence->values.back(), kValues);
    }
}

TEST(CreatedObservableConcurrencyTest, DisposeWaitsForCallsOnOtherThreadsSoOwnersMayGo) {
    Services services;
    using Producer = std::shared_ptr<ISubscriber<int, std::string>>;
    auto producers = std::make_shared<std::vector<Producer>>();
    std::mutex producersMutex;
    auto observable =
        services.factory->CreateObservable<int, std::string>([&](const Producer& subscriber) -> Disposable {
            std::lock_guard<std::mutex> lock(producersMutex);
            producers->push_back(subscriber);
            return std::make_unique<disposable::NullDisposable>();
        });
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            while (!stop) {
                std::vector<Producer> current;
                {
                    std::lock_guard<std::mutex> lock(producersMutex);
                    // Copied so that the pushes below happen without the lock. Holding it would
                    // keep the two producers apart and block new subscriptions, and calls would
                    // hardly ever overlap with a disposal.
                    current = *producers;
                }
                for (const auto& producer : current) {
                    // The list is never trimmed, so subscribers from earlier rounds keep being
                    // pushed to; their values must be dropped, since their owners are already
                    // freed.
                    producer->OnNext(1);
                }
            }
        });
    }
    // Each owner is freed right after its disposal returns; a late call would touch freed memory.
    for (int round = 0; round < 200; ++round) {
        auto owner = std::make_unique<std::atomic<int>>(0);
        std::atomic<int>* raw = owner.get();
        Disposable subscription = observable->Subscribe(IntSubscriber([raw](int value) { *raw += value; }));
        std::this_thread::yield();
        // The order matters: only once disposal has returned is it certain that no producer is
        // still adding to the owner freed on the next line.
        subscription.reset();
        owner.reset();
    }
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
}

TEST(OperatorConcurrencyTest, TakePassesAtMostNValuesAndOneCompletion) {
    Services services;
    auto subject = services.factory->CreateSubject<int, std::string>();
    std::atomic<int> values{0};
    std::atomic<int> completions{0};
    std::vector<std::shared_ptr<ISubscriber<int, std::string>>> producers;
    auto observable = services.factory->CreateObservable<int, std::string>(
        [&producers](const std::shared_ptr<ISubscriber<int, std::string>>& subscriber) -> Disposable {
            producers.push_back(subscriber);
            return std::make_unique<disposable::NullDisposable>();
        });
    Disposable subscription =
        observable->Take(50)->Subscribe(IntSubscriber([&](int) { ++values; }, [&] { ++completions; }));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&producers] {
            for (int i = 0; i < 100; ++i) {
                // Needs no lock: the single subscriber was added during Subscribe, and the vector
                // does not change once the threads run.
                producers[0]->OnNext(i);
            }
            producers[0]->OnCompleted();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Four threads offer 400 values against a limit of 50, and each also completes. Reaching the
    // limit and those four completions compete, yet exactly one completion may pass.
    EXPECT_EQ(values, 50);
    EXPECT_EQ(completions, 1);
}

TEST(OperatorConcurrencyTest, MergeCompletesOnceWhenSourcesFinishOnDifferentThreads) {
    Services services;
    std::vector<std::shared_ptr<IntSubject>> subjects;
    std::vector<std::shared_ptr<IntObservable>> sources;
    for (int t = 0; t < kThreads; ++t) {
        subjects.push_back(services.factory->CreateSubject<int, std::string>());
        sources.push_back(subjects.back());
    }
    auto merged =
        std::make_shared<MergeObservable<int, std::string>>(sources, services.utilities, services.disposableFactory);
    std::atomic<int> values{0};
    std::atomic<int> completions{0};
    Disposable subscription = merged->Subscribe(IntSubscriber([&](int) { ++values; }, [&] { ++completions; }));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&subjects, t] {
            for (int i = 0; i < kValuesPerThread; ++i) {
                subjects[t]->OnNext(i);
            }
            subjects[t]->OnCompleted();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // No value can be lost to an early completion, because each source completes only after its
    // own 200 values and the merge waits for all four: 800 in total.
    EXPECT_EQ(values, kThreads * kValuesPerThread);
    EXPECT_EQ(completions, 1);
}

TEST(OperatorConcurrencyTest, ShareReplayConnectsAndDisconnectsCleanlyUnderChurn) {
    Services services;
    CountingSource source(services);
    auto shared = source.Observable()->ShareReplayLatestWhileConnected();
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        int i = 0;
        // Keeps pushing until every subscriber thread is done, so connecting and disconnecting
        // happen under live delivery throughout.
        while (!stop) {
            source.Subject()->OnNext(i++);
        }
    });
    std::vector<std::thread> subscribers;
    for (int t = 0; t < kThreads; ++t) {
        subscribers.emplace_back([&shared] {
            for (int i = 0; i < 100; ++i) {
                Recorder recorder;
                Disposable subscription = shared->Subscribe(recorder.Subscriber());
                // Must wait for a delivery in progress, since the recorder is destroyed at the end
                // of this iteration.
                subscription.reset();
            }
        });
    }
    for (auto& thread : subscribers) {
        thread.join();
    }
    stop = true;
    producer.join();
    // Whatever order the 400 subscriptions came and went in, the last one to leave must have
    // released the source.
    EXPECT_EQ(source.Live(), 0);
}

}  // namespace
}  // namespace test
}  // namespace observable
}  // namespace tavrin
