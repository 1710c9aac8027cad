// A request for local media with the synthetic devices, from the call to its answer: the description, the
// media stream of its tracks, the selection of both devices, their publication and set-up, the SDK media
// stream and the user-media stream; against the enumeration of the devices alone, in the same run. The
// sources are published by a stand-in that hands back sources with controls that do nothing, since no
// source builder builds capture sources yet. A set-up path: the figure is reported, no goal is set.
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"
#include "Api/Kovra/UserMedia.h"
#include "Api/Kovra/UserMediaStream.h"
#include "Api/Protocol/KovraInfo.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"

#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Media/MediaStatus.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/RunTimeInfo.h"
#include "Common/System/Uri.h"
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/ISourceDeviceEnumerator.h"
#include "Media/MediaSourcePublisher.h"
#include "Peer/MediaObjectFactory.h"

#include <benchmark/benchmark.h>

#include <boost/log/core/core.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tavrin;

class IdleControl final : public media::IMediaSourceControl {
public:
    media::MediaStatus Start() override { return media::MediaStatus::OK; }
    media::MediaStatus Stop() override { return media::MediaStatus::OK; }
    std::shared_ptr<media::IMediaSourceControl> Unwrap() override { return nullptr; }
};

class IdleSource final : public media::IMediaSource {
public:
    void Attach(const std::weak_ptr<media::IRenderDevice>& /*renderDevice*/) override {}
    void Detach() override {}
    std::shared_ptr<media::IMediaSourceControl> GetControls() const override { return controls_; }

private:
    const std::shared_ptr<media::IMediaSourceControl> controls_ = std::make_shared<IdleControl>();
};

class StandInPublisher final : public media::MediaSourcePublisher {
public:
    StandInPublisher() : media::MediaSourcePublisher(nullptr, nullptr, nullptr, nullptr) {}

    bool TryPublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>&, const pipeline::MediaType&,
                      std::initializer_list<pipeline::MediaProtocol>,
                      const std::shared_ptr<const media::ISourceDeviceInfo>&,
                      const boost::optional<std::shared_ptr<media::IPayloadPipelineObserver>>&, const Constraints&,
                      std::shared_ptr<media::IMediaSource>* source) override {
        *source = std::make_shared<IdleSource>();
        return true;
    }
};

// A context with the synthetic devices for one benchmark, its records switched off; released when it ends.
struct Setup {
    Setup() {
        setenv("TAVRIN_SYNTHETIC_MEDIA_SOURCE", "1", 1);
        boost::log::core::get()->set_logging_enabled(false);
        context = sdk::api::SdkContextProvider::instance_->GetOrCreateContext(sdk::api::SdkContext::Options::kDefault,
                                                                              nullptr);
        // Stopped media streams arm their forced end on the context's timers, as in a session.
        context->StartIfStopped();
        media = context->GetMediaObjectFactory();
        media->mediaSourcePublisher_ = std::make_shared<StandInPublisher>();
        userMedia = std::make_shared<sdk::api::kovra::UserMedia>(
            context->GetCommonObjectFactory(), context->GetSdpObjectFactory(), context->GetWebrtcObjectFactory(), media,
            context, nullptr, nullptr,
            std::make_shared<const sdk::api::kovra::PayloadPipelineObserverManagerBuilderFactory>(), nullptr,
            boost::none, boost::none);
        for (auto* track : {&options.audio, &options.video}) {
            track->enabled = true;
        }
        options.audio.capabilityConstraints[kovra::DeviceCapability::DeviceId] = {
            kovra::DeviceConstraint(kovra::ConstraintType::Exact, std::string("Synthetic#syntheticAudio"))};
        options.video.capabilityConstraints[kovra::DeviceCapability::DeviceId] = {
            kovra::DeviceConstraint(kovra::ConstraintType::Exact, std::string("Synthetic#syntheticVideo"))};
    }

    ~Setup() {
        userMedia.reset();
        context->StopIfNoMoreStartsOutstanding();
    }

    std::shared_ptr<sdk::api::SdkContext> context;
    std::shared_ptr<peer::MediaObjectFactory> media;
    std::shared_ptr<sdk::api::kovra::UserMedia> userMedia;
    kovra::UserMediaOptions options;
    const sdk::api::protocol::KovraInfo info{*buildinfo::BuildInfo::GetBuildInfo(),
                                             environment::RunTimeInfo("linux", "6.1", "device", "Example", "Model")};
    const system::Uri uri{"tavrin://example.com/local"};
};

// The 50th and 95th percentile of the calls' durations, in microseconds, as counters of the run.
void ReportPercentiles(benchmark::State& state, std::vector<double>* microseconds) {
    if (microseconds->empty()) {
        return;
    }
    std::sort(microseconds->begin(), microseconds->end());
    const auto at = [&](double fraction) {
        return (
            *microseconds)[std::min(microseconds->size() - 1, static_cast<size_t>(fraction * microseconds->size()))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p95_us"] = at(0.95);
}

template <typename Call>
void TimeEachCall(benchmark::State& state, Call&& call) {
    std::vector<double> microseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // What the call gives back is released after its time is taken.
        const auto result = call();
        microseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(result);
    }
    ReportPercentiles(state, &microseconds);
}

void BM_GetUserMediaWithSyntheticDevices(benchmark::State& state) {
    const Setup setup;
    TimeEachCall(state, [&] {
        std::shared_ptr<sdk::api::kovra::UserMediaStream> stream;
        if (setup.userMedia->TryGetDefaultUserMedia(setup.options, setup.info, &stream, setup.uri) !=
            common::RequestStatus::kOk) {
            throw std::runtime_error("the request for user media failed");
        }
        return stream;
    });
}
BENCHMARK(BM_GetUserMediaWithSyntheticDevices)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_EnumerateSourceDevicesAlone(benchmark::State& state) {
    const Setup setup;
    TimeEachCall(state, [&] {
        return std::make_pair(
            setup.media->sourceDeviceEnumerator_->EnumerateSourceDevices(pipeline::MediaType::kVideo),
            setup.media->sourceDeviceEnumerator_->EnumerateSourceDevices(pipeline::MediaType::kAudio));
    });
}
BENCHMARK(BM_EnumerateSourceDevicesAlone)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
