// The merge over any number of sources: completion only after the last source, the first error
// only, sources that deliver during their own subscription, disposal ending every source, and
// exactly one terminal event when sources finish on different threads.
#include "Common/Observable/MergeObservable.h"

#include "Common/Disposable/NullDisposable.h"

#include "ObservableTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace observable {
namespace test {
namespace {

using Sources = std::vector<std::shared_ptr<IntObservable>>;

// Building the merge subscribes to nothing. Each Subscribe on the result subscribes to every
// source anew, which is why two subscribers later leave each source with a total of 2.
std::shared_ptr<IntObservable> Merge(const Services& services, const Sources& sources) {
    return std::make_shared<MergeObservable<int, std::string>>(sources, services.utilities, services.disposableFactory);
}

// A source that delivers its whole script inside Subscribe: values, then completion or an error.
std::shared_ptr<IntObservable> AtOnce(const Services& services, std::vector<int> values, std::string error,
                                      std::shared_ptr<std::atomic<int>> subscriptions) {
    // The script is captured by value because the observable keeps this function and runs it after
    // AtOnce has returned.
    return services.factory->CreateObservable<int, std::string>(
        [values, error, subscriptions](const std::shared_ptr<ISubscriber<int, std::string>>& subscriber) -> Disposable {
            ++*subscriptions;
            for (const int value : values) {
                subscriber->OnNext(value);
            }
            // An empty error string selects completion, so a script cannot end with an empty
            // error.
            if (error.empty()) {
                subscriber->OnCompleted();
            } else {
                subscriber->OnError(error);
            }
            return std::make_unique<disposable::NullDisposable>();
        });
}

// With no sources there is no last source whose end could trigger completion. A merge that
// completed whenever nothing is left running would deliver "|" here and fail.
TEST(MergeObservableTest, NoSourcesDeliverNothingNotEvenCompletion) {
    Services services;
    Recorder recorder;
    Disposable subscription = Merge(services, {})->Subscribe(recorder.Subscriber());
    ASSERT_NE(subscription, nullptr);
    EXPECT_EQ(recorder.Text(), "");
}

// Sources a, b and c: a and b are subjects driven after the subscription; c delivers its script
// during Subscribe ("c" values completion, or "c#" values then an error).
TEST(MergeObservableTest, EventsOfSourcesThatDeliverDuringSubscribe) {
    struct Case {
        const char* name;
        std::vector<int> atOnceValues;
        std::string atOnceError;
        bool completeA;
        bool completeB;
        std::string expected;
    };
    // In the first case 7 arrives during Subscribe, 1 and 2 come from a and b, and the bar follows
    // only when b, the last source, completes. In the third, the error comes before the subjects
    // are driven, so 1, 2 and both completions are dropped.
    const Case cases[] = {
        {"completes after the last source", {7}, "", true, true, "7 1 2 |"},
        {"no completion while one source runs", {7}, "", true, false, "7 1 2"},
        {"an error at subscribe ends it", {7}, "early", true, true, "7 #early"},
        {"a source completing first at once", {}, "", false, true, "1 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Services services;
        auto a = services.factory->CreateSubject<int, std::string>();
        auto b = services.factory->CreateSubject<int, std::string>();
        auto atOnceSubscriptions = std::make_shared<std::atomic<int>>(0);
        Recorder recorder;
        // The at-once source sits between a and b, so it has already ended when the merge reaches
        // b. A merge that counted only the sources subscribed so far could miscount here.
        Disposable subscription =
            Merge(services, {a, AtOnce(services, c.atOnceValues, c.atOnceError, atOnceSubscriptions), b})
                ->Subscribe(recorder.Subscriber());
        EXPECT_EQ(*atOnceSubscriptions, 1);
        a->OnNext(1);
        b->OnNext(2);
        if (c.completeA) {
            a->OnCompleted();
        }
        if (c.completeB) {
            b->OnCompleted();
        }
        EXPECT_EQ(recorder.Text(), c.expected);
    }
}

TEST(MergeObservableTest, OnlyTheFirstErrorAndNothingAfterItSourcesStayUntilDisposed) {
    Services services;
    CountingSource a(services);
    CountingSource b(services);
    CountingSource c(services);
    Recorder recorder;
    Disposable subscription =
        Merge(services, {a.Observable(), b.Observable(), c.Observable()})->Subscribe(recorder.Subscriber());
    a.Subject()->OnNext(1);
    // This error ends the merged sequence: the second error, the value 2 and the completion that
    // follow must all vanish, leaving "1 #first".
    b.Subject()->OnError("first");
    c.Subject()->OnError("second");
    a.Subject()->OnNext(2);
    a.Subject()->OnCompleted();
    EXPECT_EQ(recorder.Text(), "1 #first");
    // An error stops delivery but does not release the sources. All three subscriptions stay live
    // until the subscriber disposes its own.
    EXPECT_EQ(a.Live() + b.Live() + c.Live(), 3);
    subscription->Dispose();
    EXPECT_EQ(a.Live() + b.Live() + c.Live(), 0);
}

TEST(MergeObservableTest, DisposalEndsEverySourceAndLaterEventsAreDropped) {
    Services services;
    std::vector<std::unique_ptr<CountingSource>> counting;
    Sources sources;
    for (int i = 0; i < 4; ++i) {
        counting.push_back(std::make_unique<CountingSource>(services));
        sources.push_back(counting.back()->Observable());
    }
    Recorder recorder;
    const auto merged = Merge(services, sources);
    Disposable first = merged->Subscribe(recorder.Subscriber());
    Recorder secondRecorder;
    Disposable second = merged->Subscribe(secondRecorder.Subscriber());
    counting[3]->Subject()->OnNext(5);
    // Ends the first subscription only; the second has its own subscriptions to the same four
    // sources and must keep receiving.
    first.reset();
    for (const auto& source : counting) {
        EXPECT_EQ(source->Live(), 1);  // the second subscription's
        // Each source sends 6 and completes before the next one sends, so completing too early
        // would cut off later sixes. The second recorder gets the earlier 5, then four sixes, then
        // the bar after the fourth completion.
        source->Subject()->OnNext(6);
        source->Subject()->OnCompleted();
    }
    EXPECT_EQ(recorder.Text(), "5");
    EXPECT_EQ(secondRecorder.Text(), "5 6 6 6 6 |");
    second->Dispose();
    for (const auto& source : counting) {
        EXPECT_EQ(source->Live(), 0);
        // The total counts past subscriptions too: one for each of the two merged subscribers,
        // though none is live any more.
        EXPECT_EQ(source->Total(), 2);
    }
}

TEST(MergeObservableTest, ASourceThrowingAtSubscribeReleasesTheSourcesAlreadySubscribed) {
    Services services;
    CountingSource a(services);
    CountingSource b(services);
    const auto throwing = services.factory->CreateObservable<int, std::string>(
        [](const std::shared_ptr<ISubscriber<int, std::string>>&) -> Disposable {
            throw std::runtime_error("cannot subscribe");
        });
    Recorder recorder;
    // Sources are subscribed in list order: a succeeds, the second throws and b is never reached.
    // The caller gets an exception and no disposable, so the merge itself must release a, or
    // nobody could.
    EXPECT_THROW(Merge(services, {a.Observable(), throwing, b.Observable()})->Subscribe(recorder.Subscriber()),
                 std::runtime_error);
    EXPECT_EQ(a.Total(), 1);
    EXPECT_EQ(a.Live(), 0);
    EXPECT_EQ(b.Total(), 0);
    a.Subject()->OnNext(1);
    EXPECT_EQ(recorder.Text(), "");
}

// Every source sends values and then fails, or completes, each on its own thread: exactly one
// terminal event reaches the subscriber.
TEST(MergeObservableTest, ExactlyOneTerminalEventWhenSourcesFinishOnDifferentThreads) {
    constexpr int kSources = 8;
    constexpr int kValues = 200;
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "errors" : "completions");
        Services services;
        std::vector<std::shared_ptr<IntSubject>> subjects;
        Sources sources;
        for (int i = 0; i < kSources; ++i) {
            subjects.push_back(services.factory->CreateSubject<int, std::string>());
            sources.push_back(subjects.back());
        }
        // Atomic because the merge may call the subscriber from any of the eight source threads.
        std::atomic<int> terminal{0};
        std::atomic<int> values{0};
        Disposable subscription = Merge(services, sources)
                                      ->Subscribe(IntSubscriber([&](int) { ++values; }, [&] { ++terminal; },
                                                                [&](const std::string&) { ++terminal; }));
        std::vector<std::thread> threads;
        for (int i = 0; i < kSources; ++i) {
            // The index is captured by value, since the loop changes it while earlier threads are
            // still running.
            threads.emplace_back([&subjects, i, failing] {
                for (int v = 0; v < kValues; ++v) {
                    subjects[i]->OnNext(v);
                }
                if (failing) {
                    subjects[i]->OnError("source " + std::to_string(i));
                } else {
                    subjects[i]->OnCompleted();
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(terminal, 1);
        // Values are counted only for completions, where all 8 * 200 = 1600 must arrive. With
        // errors, the first failure cuts off whatever the other threads have not yet delivered, so
        // the number depends on timing.
        if (!failing) {
            EXPECT_EQ(values, kSources * kValues);
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace observable
}  // namespace tavrin
