// Cost of delivering one event through event handlers, subjects and observable chains, with allocations per
// event, against a plain loop of std::function calls as the reference.
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Observable/ObservableFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tavrin::disposable::DisposableFactory;
using tavrin::disposable::IDisposable;
using tavrin::event::EventHandler;
using tavrin::event::EventHandlerFactory;
using tavrin::observable::ObservableFactory;
using tavrin::observable::ObservableUtilities;
using tavrin::observable::Subscriber;

using Disposables = std::vector<std::unique_ptr<IDisposable>>;

// One set of factories for one benchmark. Members are built in declaration order, so
// disposableFactory has to stay first: the other three take it in their initialisers, and
// observables also takes utilities.
struct Services {
    std::shared_ptr<const DisposableFactory> disposableFactory = std::make_shared<const DisposableFactory>();
    std::shared_ptr<ObservableUtilities> utilities = std::make_shared<ObservableUtilities>(disposableFactory);
    ObservableFactory observables{utilities, disposableFactory};
    EventHandlerFactory events{disposableFactory};
};

// Target object for the member-function listeners. The sum is read after the timed loop, so the
// calls have a visible result.
class Counter {
public:
    void OnValue(const int& value) { sum_ += value; }
    int64_t Sum() const { return sum_; }

private:
    int64_t sum_ = 0;
};

// Needs a benchmark registered with an Arg, as it reads range(0). An item is one delivery, not one
// listener call: 1000 iterations with 16 listeners report 1000 items.
void SetItems(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations());
    state.counters["listeners"] = static_cast<double>(state.range(0));
}

// Times one delivery of a rising value per iteration, counting allocations, then reports the items.
template <typename TDeliver>
void TimeDeliveries(benchmark::State& state, TDeliver&& deliver) {
    {
        // The inner block closes the allocation scope before SetItems runs, so that adding the
        // counter entry falls outside the counted span.
        tavrin::bench::AllocationScope allocations(state);
        int value = 0;
        for (auto _ : state) {
            // Incremented first, so the listeners see 1, 2, 3 and so on, and no delivery repeats
            // the value before it.
            deliver(++value);
        }
    }
    SetItems(state);
}

// Subscribes range(0) summing listeners to the subject and times its OnNext.
template <typename TSubject>
void TimeSubjectOnNext(benchmark::State& state, const TSubject& subject) {
    // Declared before subscriptions because the subscribers write to it by reference: locals die
    // in reverse order, so sum outlives the disposables.
    int64_t sum = 0;
    Disposables subscriptions;
    for (int i = 0; i < state.range(0); ++i) {
        // The disposables are kept until the function returns, which holds the registrations
        // through the whole timed loop.
        subscriptions.push_back(subject->Subscribe(Subscriber<int, std::string>([&sum](const int& v) { sum += v; })));
    }
    TimeDeliveries(state, [&subject](int value) { subject->OnNext(value); });
    benchmark::DoNotOptimize(sum);
}

// Reference: the listeners as plain std::function calls, no registration bookkeeping.
void BM_ReferenceFunctionLoop(benchmark::State& state) {
    int64_t sum = 0;
    // Copies of one function object that all add to the same sum: with 4 listeners, a delivery of
    // 3 adds 12.
    std::vector<std::function<void(const int&)>> listeners(state.range(0), [&sum](const int& v) { sum += v; });
    TimeDeliveries(state, [&listeners](int value) {
        for (const auto& listener : listeners) {
            listener(value);
        }
    });
    benchmark::DoNotOptimize(sum);
}
// The same listener counts as the event and subject benchmarks below, so that rows with equal
// arguments can be compared.
BENCHMARK(BM_ReferenceFunctionLoop)->Arg(1)->Arg(4)->Arg(16);

void BM_EventTriggerLambda(benchmark::State& state) {
    Services services;
    auto handler = services.events.CreateEventHandler<EventHandler<const int&>>();
    int64_t sum = 0;
    Disposables registrations;
    for (int i = 0; i < state.range(0); ++i) {
        registrations.push_back(handler->AddListener(
            EventHandler<const int&>::CreateEventListenerFromLambda([&sum](const int& v) { sum += v; }), "bench"));
    }
    TimeDeliveries(state, [&handler](int value) { handler->Trigger(value); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EventTriggerLambda)->Arg(1)->Arg(4)->Arg(16);

// Same delivery as BM_EventTriggerLambda, but the listener reaches its target through a weak
// pointer to a member function's object.
void BM_EventTriggerWeakMember(benchmark::State& state) {
    Services services;
    auto handler = services.events.CreateEventHandler<EventHandler<const int&>>();
    // The listeners get weak pointers, so this shared pointer is what keeps the object alive while
    // the loop runs. All registrations share the one object.
    auto counter = std::make_shared<Counter>();
    Disposables registrations;
    for (int i = 0; i < state.range(0); ++i) {
        registrations.push_back(handler->AddListener(
            EventHandler<const int&>::CreateEventListener(&Counter::OnValue, std::weak_ptr<Counter>(counter)),
            "bench"));
    }
    TimeDeliveries(state, [&handler](int value) { handler->Trigger(value); });
    benchmark::DoNotOptimize(counter->Sum());
}
BENCHMARK(BM_EventTriggerWeakMember)->Arg(1)->Arg(4)->Arg(16);

void BM_SubjectOnNext(benchmark::State& state) {
    Services services;
    // The subject is a temporary bound to a const reference parameter, so it lives until
    // TimeSubjectOnNext has returned.
    TimeSubjectOnNext(state, services.observables.CreateSubject<int, std::string>());
}
BENCHMARK(BM_SubjectOnNext)->Arg(1)->Arg(4)->Arg(16);

void BM_BehaviorSubjectOnNext(benchmark::State& state) {
    Services services;
    // The starting value 0 leaves the sum unchanged even when a new subscriber is handed it.
    TimeSubjectOnNext(state, services.observables.CreateBehaviorSubject<int, std::string>(0));
}
BENCHMARK(BM_BehaviorSubjectOnNext)->Arg(1)->Arg(4)->Arg(16);

// A subject seen through filter, map and take, as SDK properties are consumed.
void BM_SubjectThroughOperatorChain(benchmark::State& state) {
    Services services;
    auto subject = services.observables.CreateSubject<int, std::string>();
    // Values start at 1, so the filter passes them, and the take limit is too high to be reached.
    // The cast comes before the doubling, which is therefore done in 64 bits: 3 becomes 6, and
    // four listeners add 24.
    auto chain = subject->Filter([](const int& v) { return v >= 0; })
                     ->Map<int64_t>([](const int& v) { return static_cast<int64_t>(v) * 2; })
                     ->Take(UINT64_MAX);
    int64_t sum = 0;
    Disposables subscriptions;
    for (int i = 0; i < state.range(0); ++i) {
        subscriptions.push_back(
            chain->Subscribe(Subscriber<int64_t, std::string>([&sum](const int64_t& v) { sum += v; })));
    }
    TimeDeliveries(state, [&subject](int value) { subject->OnNext(value); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SubjectThroughOperatorChain)->Arg(1)->Arg(4);

// A producer calling the subscriber of an observable made from a subscribe function.
void BM_CreatedObservableOnNext(benchmark::State& state) {
    Services services;
    // Filled in by the subscribe function, so Subscribe has to run before the timed loop calls
    // through it.
    std::shared_ptr<tavrin::observable::ISubscriber<int, std::string>> producer;
    auto observable = services.observables.CreateObservable<int, std::string>(
        [&producer](const std::shared_ptr<tavrin::observable::ISubscriber<int, std::string>>& subscriber)
            -> std::unique_ptr<IDisposable> {
            producer = subscriber;
            // The producer is a plain local pointer with nothing to undo, hence a disposable that
            // does nothing.
            return std::make_unique<tavrin::disposable::NullDisposable>();
        });
    int64_t sum = 0;
    auto subscription = observable->Subscribe(Subscriber<int, std::string>([&sum](const int& v) { sum += v; }));
    TimeDeliveries(state, [&producer](int value) { producer->OnNext(value); });
    benchmark::DoNotOptimize(sum);
}
// There is one subscriber; the argument is still needed because SetItems reads range(0) for the
// listeners counter.
BENCHMARK(BM_CreatedObservableOnNext)->Arg(1);

}  // namespace
