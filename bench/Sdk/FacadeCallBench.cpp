// A call through the public interface's wrappers against the same call on the core object beneath, in the
// same binary: a synchronous getter (the publisher's stream id, which the facade checks for UTF-8), and a
// subscribe whose core answers at once, so that the facade's whole road is timed: the argument checks,
// the function handed to the core, the status conversion and the new subscriber wrapper per delivery.
// The Delivery rows subscribe once and time the core's answer alone, so that what a delivery costs (the
// new subscriber wrapper) is told apart from what the call costs (the core's function over the
// application's).
// The core is called as an application calls it, through its interface with the object's class unknown
// at the call, as the facade calls it; the rows named Inlined call it where the compiler sees the class
// and may inline the call, a floor rather than a reference.
#include "Facade/TavrinSubscribeOptionsWrapper.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Express/SubscribeOptionsBuilder.h"
#include "Sdk/Facade/TavrinExpressPublisherWrapper.h"
#include "Sdk/Facade/TavrinExpressSubscriberWrapper.h"
#include "Sdk/Facade/TavrinKovraExpressWrapper.h"
#include "Sdk/Facade/TavrinRendererWrapper.h"

#include "Support/AllocationCounter.h"
#include "Support/ThroughInterface.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

class FacadeBenchPublisher final : public tavrin::express::ExpressPublisher {
public:
    std::string GetStreamId() const override { return streamId_; }
    bool HasEnded() const override { return false; }
    void Stop(const std::string&) override {}
    void EnableAudio() override {}
    void DisableAudio() override {}
    void EnableVideo() override {}
    void DisableVideo() override {}
    void SetDataQualityChangedCallback(const DataQualityChangedCallback&) override {}
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t) override { return nullptr; }

private:
    // A stream id of the backend's length, past the short-string buffer.
    const std::string streamId_ = "us-northeast#example.com#channel.4c8a9f0e2b7d41a6b3e5";
};

class FacadeBenchSubscriber final : public tavrin::express::ExpressSubscriber {
public:
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer() override { return nullptr; }
    std::shared_ptr<tavrin::kovra::Renderer> CreateRenderer(const tavrin::kovra::RendererOptions&) override {
        return nullptr;
    }
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetAudioTracks() const override { return {}; }
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetVideoTracks() const override { return {}; }
    std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> GetTracks() const override { return {}; }
    bool HasEnded() const override { return false; }
    void Stop(const std::string&) override {}
    void EnableAudio() override {}
    void DisableAudio() override {}
    void EnableVideo() override {}
    void DisableVideo() override {}
};

// Answers every subscribe at once, on the calling thread, with the same subscriber; or, made keeping,
// keeps the function of the last subscribe and answers it at every Answer, as a core answering later does.
class FacadeBenchExpress final : public tavrin::express::KovraExpress {
public:
    FacadeBenchExpress() = default;
    explicit FacadeBenchExpress(bool keeping) : keeping_(keeping) {}

    void Answer() { kept_(tavrin::common::RequestStatus::kOk, subscriber_, nullptr); }

    void GetUserMedia(const tavrin::kovra::UserMediaOptions&, const GetUserMediaCallback&) override {}
    void Publish(const std::shared_ptr<const tavrin::express::PublishOptions>&, const PublishCallback&) override {}
    void Publish(const std::shared_ptr<const tavrin::express::PublishOptions>&,
                 const PublishWithPreviewCallback&) override {}
    void PublishRemote(const std::shared_ptr<const tavrin::express::PublishRemoteOptions>&,
                       const PublishCallback&) override {}
    void Subscribe(const std::shared_ptr<const tavrin::express::SubscribeOptions>&,
                   const SubscribeCallback& callback) override {
        if (keeping_) {
            kept_ = callback;
            return;
        }
        callback(tavrin::common::RequestStatus::kOk, subscriber_, nullptr);
    }
    void WaitForOnline(const WaitForOnlineCallback&) override {}
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableIsOnlineStatus() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableSessionId() const override { return nullptr; }
    const std::shared_ptr<tavrin::kovra::Kovra>& GetKovra() const override { return kovra_; }

private:
    const bool keeping_ = false;
    const std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber_ = std::make_shared<FacadeBenchSubscriber>();
    const std::shared_ptr<tavrin::kovra::Kovra> kovra_;
    SubscribeCallback kept_;
};

std::shared_ptr<const tavrin::express::SubscribeOptions> FacadeBenchSubscribeOptions() {
    auto builder = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
    builder->WithStreamId("us-northeast#example.com#channel.4c8a9f0e2b7d41a6b3e5").WithStreamToken("DIGEST:token");
    return builder->BuildSubscribeOptions();
}

TAVRIN_BENCH_CALLS_THROUGH_TABLES_BEGIN

void CoreStreamId(benchmark::State& state) {
    const std::shared_ptr<tavrin::express::ExpressPublisher> publisher = std::make_shared<FacadeBenchPublisher>();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavrin::bench::ThroughInterface(publisher).GetStreamId());
    }
}
BENCHMARK(CoreStreamId);
TAVRIN_BENCH_CALLS_THROUGH_TABLES_END

void CoreStreamIdInlined(benchmark::State& state) {
    const std::shared_ptr<tavrin::express::ExpressPublisher> publisher = std::make_shared<FacadeBenchPublisher>();
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(publisher->GetStreamId());
    }
}
BENCHMARK(CoreStreamIdInlined);

void FacadeStreamId(benchmark::State& state) {
    const auto publisher =
        std::make_shared<tavrin::facade::TavrinExpressPublisherWrapper>(std::make_shared<FacadeBenchPublisher>());
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(publisher->getStreamId());
    }
}
BENCHMARK(FacadeStreamId);

// What both core subscribe rows call with: the application's function, made once as an application keeps it,
// counting the subscribers it is answered with.
struct FacadeBenchCoreSubscription {
    const std::shared_ptr<tavrin::express::KovraExpress> express = std::make_shared<FacadeBenchExpress>();
    const std::shared_ptr<const tavrin::express::SubscribeOptions> options = FacadeBenchSubscribeOptions();
    uint64_t delivered = 0;
    const tavrin::express::KovraExpress::SubscribeCallback callback =
        [this](const tavrin::common::RequestStatus& status,
               const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
               const std::shared_ptr<tavrin::kovra::Renderer>&) {
            delivered += status == tavrin::common::RequestStatus::kOk && subscriber ? 1 : 0;
        };

    void Report(benchmark::State& state) const {
        state.counters["delivered/iter"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
    }
};

TAVRIN_BENCH_CALLS_THROUGH_TABLES_BEGIN

void CoreSubscribe(benchmark::State& state) {
    FacadeBenchCoreSubscription subscription;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        tavrin::bench::ThroughInterface(subscription.express).Subscribe(subscription.options, subscription.callback);
    }
    subscription.Report(state);
}
BENCHMARK(CoreSubscribe);
TAVRIN_BENCH_CALLS_THROUGH_TABLES_END

void CoreSubscribeInlined(benchmark::State& state) {
    FacadeBenchCoreSubscription subscription;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        subscription.express->Subscribe(subscription.options, subscription.callback);
    }
    subscription.Report(state);
}
BENCHMARK(CoreSubscribeInlined);

void FacadeSubscribe(benchmark::State& state) {
    const auto express =
        std::make_shared<tavrin::facade::TavrinKovraExpressWrapper>(std::make_shared<FacadeBenchExpress>());
    const auto options = std::make_shared<tavrin::facade::TavrinSubscribeOptionsWrapper>(FacadeBenchSubscribeOptions());
    uint64_t delivered = 0;
    const tavrin::facade::TavrinKovraExpressWrapper::SubscribeCallback callback =
        [&delivered](tavrin::facade::TavrinRequestStatus status,
                     const std::shared_ptr<tavrin::facade::TavrinExpressSubscriberWrapper>& subscriber,
                     const std::shared_ptr<tavrin::facade::TavrinRendererWrapper>&) {
            delivered += status == tavrin::facade::TavrinRequestStatus::Ok && subscriber ? 1 : 0;
        };
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        express->subscribe(options, callback);
    }
    state.counters["delivered/iter"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
}
BENCHMARK(FacadeSubscribe);

void CoreSubscribeDelivery(benchmark::State& state) {
    const auto express = std::make_shared<FacadeBenchExpress>(true);
    uint64_t delivered = 0;
    express->Subscribe(FacadeBenchSubscribeOptions(),
                       [&delivered](const tavrin::common::RequestStatus& status,
                                    const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                                    const std::shared_ptr<tavrin::kovra::Renderer>&) {
                           delivered += status == tavrin::common::RequestStatus::kOk && subscriber ? 1 : 0;
                       });
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        express->Answer();
    }
    state.counters["delivered/iter"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
}
BENCHMARK(CoreSubscribeDelivery);

void FacadeSubscribeDelivery(benchmark::State& state) {
    const auto core = std::make_shared<FacadeBenchExpress>(true);
    const auto express = std::make_shared<tavrin::facade::TavrinKovraExpressWrapper>(core);
    uint64_t delivered = 0;
    express->subscribe(std::make_shared<tavrin::facade::TavrinSubscribeOptionsWrapper>(FacadeBenchSubscribeOptions()),
                       [&delivered](tavrin::facade::TavrinRequestStatus status,
                                    const std::shared_ptr<tavrin::facade::TavrinExpressSubscriberWrapper>& subscriber,
                                    const std::shared_ptr<tavrin::facade::TavrinRendererWrapper>&) {
                           delivered += status == tavrin::facade::TavrinRequestStatus::Ok && subscriber ? 1 : 0;
                       });
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        core->Answer();
    }
    state.counters["delivered/iter"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
}
BENCHMARK(FacadeSubscribeDelivery);

}  // namespace
