// One change delivered through the facade's typed observables (conversion to the public value, a change
// object, the application's block) against the same change delivered by the core's hot observable
// property to a core subscriber, with allocations per delivery; and one read of the value each way. The
// core's read is made as an application makes it, through the observable's interface with the property's
// class unknown at the call, as the facade's is; the Inlined row lets the compiler see the class, a floor
// rather than a reference. Both deliveries leave the same property's SetValue.
#include "Sdk/Facade/TavrinObservableWrapper.h"

#include "Sdk/Api/Common/HotObservableProperty.h"

#include "Support/AllocationCounter.h"
#include "Support/ThroughInterface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Longer than the short-string buffer, as chat messages and screen names are.
const std::string kFacadeBenchTexts[2] = {"A screen name of some length, first", "A screen name of some length, other"};

template <typename T>
std::shared_ptr<tavrin::common::Observable<T>> FacadeBenchProperty(const T& value) {
    return tavrin::sdk::api::common::HotObservableProperty<T>::CreateHotObservableProperty(value);
}

void BM_CoreStringChangeDelivery(benchmark::State& state) {
    const auto property = FacadeBenchProperty<std::string>(kFacadeBenchTexts[0]);
    size_t delivered = 0;
    const auto subscription =
        property->Subscribe([&delivered](const tavrin::common::ObservableChange<std::string>& change) {
            delivered += change.value.size();
        });
    size_t index = 0;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            index ^= 1;
            property->SetValue(kFacadeBenchTexts[index]);
        }
    }
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_CoreStringChangeDelivery);

void BM_FacadeStringChangeDelivery(benchmark::State& state) {
    const auto property = FacadeBenchProperty<std::string>(kFacadeBenchTexts[0]);
    tavrin::facade::TavrinObservableStringWrapper observable(property);
    size_t delivered = 0;
    const auto subscription = observable.subscribe(
        [&delivered](const tavrin::facade::TavrinObservableChange<tavrin::facade::TavrinString>& change) {
            delivered += change.value()->size();
        });
    size_t index = 0;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            index ^= 1;
            property->SetValue(kFacadeBenchTexts[index]);
        }
    }
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_FacadeStringChangeDelivery);

void BM_CoreMemberRoleChangeDelivery(benchmark::State& state) {
    const auto property = FacadeBenchProperty<tavrin::room::MemberRole>(tavrin::room::MemberRole::Audience);
    int delivered = 0;
    const auto subscription =
        property->Subscribe([&delivered](const tavrin::common::ObservableChange<tavrin::room::MemberRole>& change) {
            delivered += static_cast<int>(change.value);
        });
    bool presenter = false;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            presenter = !presenter;
            property->SetValue(presenter ? tavrin::room::MemberRole::Presenter : tavrin::room::MemberRole::Audience);
        }
    }
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_CoreMemberRoleChangeDelivery);

void BM_FacadeMemberRoleChangeDelivery(benchmark::State& state) {
    const auto property = FacadeBenchProperty<tavrin::room::MemberRole>(tavrin::room::MemberRole::Audience);
    tavrin::facade::TavrinObservableMemberRoleWrapper observable(property);
    int delivered = 0;
    const auto subscription = observable.subscribe(
        [&delivered](
            const tavrin::facade::TavrinObservableChange<std::optional<tavrin::facade::TavrinMemberRole>>& change) {
            delivered += static_cast<int>(*change.value());
        });
    bool presenter = false;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            presenter = !presenter;
            property->SetValue(presenter ? tavrin::room::MemberRole::Presenter : tavrin::room::MemberRole::Audience);
        }
    }
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_FacadeMemberRoleChangeDelivery);

TAVRIN_BENCH_CALLS_THROUGH_TABLES_BEGIN

void BM_CoreStringGetValue(benchmark::State& state) {
    const auto property = FacadeBenchProperty<std::string>(kFacadeBenchTexts[0]);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavrin::bench::ThroughInterface(property).GetValue());
    }
}
BENCHMARK(BM_CoreStringGetValue);
TAVRIN_BENCH_CALLS_THROUGH_TABLES_END

void BM_CoreStringGetValueInlined(benchmark::State& state) {
    const auto property = FacadeBenchProperty<std::string>(kFacadeBenchTexts[0]);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(property->GetValue());
    }
}
BENCHMARK(BM_CoreStringGetValueInlined);

void BM_FacadeStringGetValue(benchmark::State& state) {
    const auto property = FacadeBenchProperty<std::string>(kFacadeBenchTexts[0]);
    const tavrin::facade::TavrinObservableStringWrapper observable(property);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(observable.getValue());
    }
}
BENCHMARK(BM_FacadeStringGetValue);

}  // namespace
