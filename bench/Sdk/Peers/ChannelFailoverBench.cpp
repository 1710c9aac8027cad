// A channel viewer's fail-over against a fresh subscription, on loopback through the backend program, whose legs
// forward the presenters' media:
//   failover   a viewer plays the primary presenter (sound only); the primary stops publishing; timed from that
//              call to the first picture of the alternate presenter's camera, whose subscription the channel's
//              room service makes and hands to the application (which creates and starts a renderer on it)
//   subscribe  the reference: the same viewer's session Express object subscribes to the alternate's stream
//              with a token fetched beforehand, timed from the call to the first picture of a renderer made
//              the same way
// Both run alternately in the one run, against the same alternate stream. Counters: p50 and p95 of each, in ms,
// and failover_p50 / subscribe_p50.
#include "ChannelExpress/ChannelMediaFixture.h"

#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Kovra/FrameNotification.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

namespace {

using ChannelFailoverClock = std::chrono::steady_clock;

constexpr int kChannelFailoverRuns = 12;

// The instant of the first picture a renderer shows; shared with its callback, which may outlive the run.
class ChannelFailoverFirstPicture {
public:
    tavrin::kovra::Renderer::FrameReadyForProcessingCallback Callback() const {
        return [state = state_](const tavrin::kovra::FrameNotification&) {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->seen) {
                state->seen = true;
                state->at = ChannelFailoverClock::now();
            }
        };
    }
    bool Seen() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->seen;
    }
    ChannelFailoverClock::time_point At() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->at;
    }

private:
    struct State {
        std::mutex mutex;
        bool seen = false;
        ChannelFailoverClock::time_point at;
    };
    const std::shared_ptr<State> state_ = std::make_shared<State>();
};

class ChannelFailoverRun : public ChannelMediaFixture {
public:
    void TestBody() override {}

    bool Begin() {
        SetUpTestSuite();
        SetUp();
        primaryPresenter_ = NewChannelExpress(&primaryId_);
        const auto alternatePresenter = NewChannelExpress(&alternateId_);
        viewer_ = NewChannelExpress(&viewerId_);
        channelId_ = CreateChannel(primaryPresenter_);
        alternate_ =
            channelId_.empty() ? nullptr : PublishCamera(alternatePresenter, alternateId_, channelId_, "alternate");
        return alternate_ != nullptr;
    }

    void End() {
        alternate_.reset();
        primaryPresenter_.reset();
        viewer_.reset();
        TearDown();
        StopBackend();
    }

    // From the primary's stop to the alternate's first picture; none when the run went wrong.
    boost::optional<double> Failover() {
        const auto primary = PublishCamera(primaryPresenter_, primaryId_, channelId_, "primary", false);
        if (!primary) {
            return boost::none;
        }
        ChannelSubscriptions subscriptions;
        const auto service = JoinChannel(viewer_, channelId_, subscriptions);
        boost::optional<double> elapsed;
        if (service && PumpMainQueueUntil([&] { return subscriptions.Count() > 0; }) &&
            subscriptions.Get(1).status == RequestStatus::kOk && service->GetCurrentSubscription() &&
            service->GetCurrentSubscription()->streamId == primary->GetStreamId()) {
            const size_t before = subscriptions.Count();
            const auto ended = ChannelFailoverClock::now();
            primary->Stop("ended");
            std::shared_ptr<tavrin::express::ExpressSubscriber> next;
            PumpMainQueueUntil(
                [&] {
                    for (size_t n = before + 1; n <= subscriptions.Count() && !next; ++n) {
                        if (subscriptions.Get(n).status == RequestStatus::kOk) {
                            next = subscriptions.Get(n).subscriber;
                        }
                    }
                    return next != nullptr;
                },
                std::chrono::seconds(10));
            elapsed = next ? UntilFirstPicture(next, ended) : boost::none;
        } else {
            primary->Stop("ended");
        }
        if (service) {
            std::atomic<bool> left{false};
            service->LeaveRoom([&left](const RoomServicePointer&, const RequestStatus&) { left = true; });
            PumpMainQueueUntil([&] { return left.load(); });
        }
        subscriptions.Release();
        return elapsed;
    }

    // From the call of a fresh Subscribe of the alternate's stream to its first picture.
    boost::optional<double> Subscribe() {
        const std::string streamId = alternate_->GetStreamId();
        auto builder = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
        builder->WithStreamId(streamId).WithStreamToken(MediaStreamToken(helper_, viewerId_, streamId));
        const auto options = builder->BuildSubscribeOptions();
        Answers subscribed;
        const auto started = ChannelFailoverClock::now();
        viewer_->GetKovraExpress()->Subscribe(
            options,
            [&subscribed](
                const RequestStatus& status, const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                const std::shared_ptr<tavrin::kovra::Renderer>&) { subscribed.Record(status, "", subscriber); });
        if (!PumpMainQueueUntil([&] { return subscribed.Count() > 0; })) {
            return boost::none;
        }
        const auto answer = subscribed.Wait();
        const auto subscriber = std::static_pointer_cast<tavrin::express::ExpressSubscriber>(answer.object);
        subscribed.ReleaseObjects();
        if (answer.status != RequestStatus::kOk || !subscriber) {
            return boost::none;
        }
        const auto elapsed = UntilFirstPicture(subscriber, started);
        subscriber->Stop("");
        return elapsed;
    }

private:
    boost::optional<double> UntilFirstPicture(const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                                              ChannelFailoverClock::time_point from) {
        if (subscriber->GetVideoTracks().empty()) {
            return boost::none;
        }
        tavrin::kovra::RendererOptions devices;
        devices.useNullAudioDevice = true;
        auto renderer = subscriber->CreateRenderer(devices);
        renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
        const ChannelFailoverFirstPicture first;
        renderer->SetFrameReadyCallback(subscriber->GetVideoTracks().front(), first.Callback());
        renderer->Start();
        const bool seen = PumpMainQueueUntil([&] { return first.Seen(); }, std::chrono::seconds(10));
        renderer->Stop();
        if (!seen) {
            return boost::none;
        }
        return std::chrono::duration<double, std::milli>(first.At() - from).count();
    }

    std::shared_ptr<api::express::ChannelExpress> primaryPresenter_;
    std::shared_ptr<api::express::ChannelExpress> viewer_;
    PublisherPointer alternate_;
    std::string primaryId_;
    std::string alternateId_;
    std::string viewerId_;
    std::string channelId_;
};

double ChannelFailoverPercentile(std::vector<double> values, size_t percent) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

void BM_ChannelFailover(benchmark::State& state) {
    std::vector<double> failovers;
    std::vector<double> subscribes;
    for (auto _ : state) {
        ChannelFailoverRun run;
        if (!run.Begin()) {
            run.End();
            state.SkipWithError("the alternate presenter could not publish");
            return;
        }
        for (int index = 0; index < kChannelFailoverRuns; ++index) {
            if (const auto failover = run.Failover()) {
                failovers.push_back(*failover);
            }
            if (const auto subscribe = run.Subscribe()) {
                subscribes.push_back(*subscribe);
            }
        }
        run.End();
    }
    state.counters["failover_runs"] = static_cast<double>(failovers.size());
    state.counters["subscribe_runs"] = static_cast<double>(subscribes.size());
    state.counters["failover_p50_ms"] = ChannelFailoverPercentile(failovers, 50);
    state.counters["failover_p95_ms"] = ChannelFailoverPercentile(failovers, 95);
    state.counters["subscribe_p50_ms"] = ChannelFailoverPercentile(subscribes, 50);
    state.counters["subscribe_p95_ms"] = ChannelFailoverPercentile(subscribes, 95);
    const double reference = ChannelFailoverPercentile(subscribes, 50);
    state.counters["failover_to_subscribe_p50"] =
        reference > 0 ? ChannelFailoverPercentile(failovers, 50) / reference : 0;
}
BENCHMARK(BM_ChannelFailover)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
