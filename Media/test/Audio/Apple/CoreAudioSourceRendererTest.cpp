#include "Audio/Apple/CoreAudioSourceRenderer.h"
#include "Audio/Apple/ICoreAudioDevice.h"
#include "Audio/Apple/ICoreAudioSourceRenderer.h"
#include "AudioGraphFixture.h"

#include "Common/Generic/TrivialFactory.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/WaitUntil.h"
#include "Media/Audio/Apple/CoreAudioRenderDeviceBuilder.h"
#include "Media/Audio/Apple/CoreAudioResamplerBuilder.h"
#include "Media/Audio/Apple/CoreAudioSourceBuilder.h"
#include "Media/Audio/Apple/CoreAudioVpioSourceRendererFactory.h"
#include "Media/Audio/IAudioConverterBuilder.h"
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaSourceStartStopController.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/SourceDeviceInfo.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include <gmock/gmock.h>

#include <condition_variable>
#include <thread>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {
namespace test {
namespace {

using pipeline::audio::AudioChannels;
using platform::audiotoolbox::AudioHardware;

class CollectingRenderDevice final : public IRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        std::lock_guard<std::mutex> lock(mutex_);
        payloads_.push_back(payload);
    }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
    std::vector<std::shared_ptr<pipeline::Payload>> Payloads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
};

std::vector<int16_t> HostSamples(const pipeline::Payload& payload) {
    const auto& buffer = payload.GetMediaData();
    std::vector<int16_t> samples(buffer->GetSize() / 2);
    size_t offset = 0;
    for (const auto& segment : buffer->GetSegments()) {
        std::memcpy(reinterpret_cast<uint8_t*>(samples.data()) + offset, segment.data, segment.length);
        offset += segment.length;
    }
    return samples;
}

double ZeroCrossingFrequency(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, size_t skip) {
    size_t crossings = 0;
    const size_t frames = samples.size() / channels;
    for (size_t f = skip + 1; f < frames; ++f) {
        crossings += (samples[(f - 1) * channels] < 0) != (samples[f * channels] < 0) ? 1 : 0;
    }
    return crossings / 2.0 / ((frames - skip - 1) / static_cast<double>(rate));
}

class CoreAudioSourceRendererTest : public AudioGraphFixture {
protected:
    using ConverterFactory = generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>;

    std::shared_ptr<IMediaSource> BuildMicrophone(const std::shared_ptr<const ISourceDeviceInfo>& device) {
        CoreAudioSourceBuilder builder(buffers, payloads, services.threadFactory, clock, services.eventHandlerFactory,
                                       pipelineFactory, renderDeviceFactory, converters, factory, logger);
        builder.WithSourceDevice(device);
        builder.WithAudioChannels(AudioChannels::kStereo);
        builder.WithAudioSampleRate(48000);
        builder.WithFramesPerSecond(50);
        return builder.BuildMediaSource();
    }

    std::shared_ptr<IRenderDevice> BuildSpeaker() {
        // The microphone plays into it directly: its time stamps are capture times, not playback times, so
        // the speaker has no clock to find late audio by.
        CoreAudioRenderDeviceBuilder builder(services.eventHandlerFactory, pipelineFactory, renderDeviceFactory,
                                             converters, factory, nullptr, logger);
        builder.WithFramesPerSecond(50).WithAudioChannels(AudioChannels::kMono).WithAudioSampleRate(16000);
        return builder.BuildRenderDevice();
    }

    std::shared_ptr<pipeline::Payload> TonePayload(uint64_t sequence) const {
        constexpr double kTwoPi = 6.283185307179586;
        std::vector<int16_t> samples(320);
        for (size_t f = 0; f < samples.size(); ++f) {
            samples[f] = static_cast<int16_t>(
                std::lround(0.5 * 32767 * std::sin(kTwoPi * 440.0 * (sequence * 320 + f) / 16000.0)));
        }
        auto buffer = buffers->CreateBuffer(640, 640);
        buffer->CopyDataToBuffer(0, samples.data(), 640);
        pipeline::audio::AudioPayloadInfo info;
        info.channels = AudioChannels::kMono;
        info.sampleRate = 16000;
        info.samples = 320;
        return pipeline::PayloadBuilder()
            .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
            .WithMediaType(pipeline::MediaType::kAudio)
            .WithMediaProtocol(pipeline::MediaProtocol::kPcm)
            .WithSequenceNumber(sequence)
            .WithTimeStamp(pipeline::Payload::TimeStamp(static_cast<int64_t>(sequence) * 20000))
            .WithDuration(pipeline::Payload::Duration(20000))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayloadWithMoving();
    }

    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> pipelineFactory =
        std::make_shared<pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger);
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory> renderDeviceFactory =
        std::make_shared<PayloadPipelineRenderDeviceFactory>(logger);
    const std::shared_ptr<const ConverterFactory> converters = std::make_shared<generic::TrivialFactory<
        CoreAudioResamplerBuilder, IAudioConverterBuilder,
        meta::TypeList<std::shared_ptr<const memory::BufferFactory>, std::shared_ptr<const pipeline::PayloadFactory>,
                       std::shared_ptr<IAudioSession>, std::shared_ptr<logging::Logger>>,
        meta::TypeList<>>>(buffers, payloads, session, logger);
    const std::shared_ptr<CoreAudioVpioSourceRendererFactory> factory =
        std::make_shared<CoreAudioVpioSourceRendererFactory>(
            session, idStrategy, buffers, services.disposableFactory, services.eventHandlerFactory, payloads,
            services.producerConsumerThreadFactory, services.dispatcherFactory, clock, enumerator, application,
            permissions, observables, logger);
};

TEST_F(CoreAudioSourceRendererTest, AMicrophoneToneReachesTheAttachedDeviceConvertedToTheRequestedFormat) {
    const auto device = std::make_shared<SourceDeviceInfo>(
        "iPhone Microphone", pipeline::MediaType::kAudio, "Built-In Microphone", pipeline::SourceDeviceType::kPhysical);
    const auto microphone = BuildMicrophone(device);
    const auto sink = std::make_shared<CollectingRenderDevice>();
    microphone->Attach(sink);
    ASSERT_EQ(microphone->GetControls()->Start(), MediaStatus::OK);
    EXPECT_EQ(platform::audiotoolbox::AudioSession::SharedInstance().GetPreferredInput()->uid, "Built-In Microphone");
    // About a second of 512-frame callbacks at 44100 Hz, in bursts the capture queue (50) holds.
    for (size_t burst = 1; burst <= 3; ++burst) {
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(AudioHardware::Instance().Step(1));
            clock->Advance(std::chrono::microseconds(11609));
        }
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return sink->Payloads().size() >= 30 * burst; }));
    }
    std::vector<int16_t> samples;
    const auto payloads = sink->Payloads();
    for (size_t i = 0; i < payloads.size(); ++i) {
        const auto& info = payloads[i]->GetPayloadInfo().GetAudioInfo();
        ASSERT_EQ(payloads[i]->GetMediaProtocol(), pipeline::MediaProtocol::kPcm);
        ASSERT_EQ(info.channels, AudioChannels::kStereo);
        ASSERT_EQ(info.sampleRate, 48000u);
        if (i > 0) {
            ASSERT_EQ(payloads[i]->GetSequenceNumber(), payloads[i - 1]->GetSequenceNumber() + 1);
            ASSERT_EQ(payloads[i]->GetTimeStamp().count(),
                      payloads[i - 1]->GetTimeStamp().count() + payloads[i - 1]->GetDuration().count());
        }
        const auto part = HostSamples(*payloads[i]);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    // The stand-in microphone's 1 kHz sine at half scale.
    EXPECT_NEAR(ZeroCrossingFrequency(samples, 2, 48000, 480), 1000.0, 3.0);
    const auto peak = *std::max_element(samples.begin() + 960, samples.end());
    EXPECT_NEAR(peak / 32768.0, 0.5, 0.02);

    ASSERT_EQ(microphone->GetControls()->Stop(), MediaStatus::OK);
    EXPECT_FALSE(IsRunning());
    // The graph runs on a dispatcher of the factory; this one only checks the hardware.
    EXPECT_FALSE(AudioHardware::Instance().HasRunningGraph());
}

TEST_F(CoreAudioSourceRendererTest, ToneRenderedIntoTheDeviceIsPlayedOutAtTheHardwareRate) {
    AudioHardware::Instance().SetPlayoutCapacity(44100);
    auto speaker = BuildSpeaker();
    ASSERT_TRUE(tavrin::test::WaitUntil([] { return AudioHardware::Instance().HasRunningGraph(); }));
    ASSERT_TRUE(
        tavrin::test::WaitUntil([this] { return platform::audiotoolbox::AudioSession::SharedInstance().IsActive(); }));
    uint64_t sequence = 0;
    for (int second = 0; second < 5; ++second) {
        for (int i = 0; i < 10; ++i) {  // 200 ms: what the playback queue holds
            speaker->Render(TonePayload(sequence++));
        }
        ASSERT_TRUE(AudioHardware::Instance().Step(17));  // 197 ms
    }
    const auto played = AudioHardware::Instance().GetPlayout();
    ASSERT_GT(played.size(), 44100u);
    // Once the renders and the pulls keep pace (the first rounds overfill the playback queue): the
    // 440 Hz tone in both channels.
    std::vector<int16_t> window(played.begin() + 2 * 22050, played.begin() + 2 * 22050 + 2 * 17640);
    EXPECT_NEAR(ZeroCrossingFrequency(window, 2, 44100, 0), 440.0, 2.0);
    for (size_t f = 0; f < window.size() / 2; ++f) {
        ASSERT_EQ(window[2 * f], window[2 * f + 1]);
    }
    speaker.reset();
    ASSERT_TRUE(tavrin::test::WaitUntil([] { return !AudioHardware::Instance().HasRunningGraph(); }));
}

TEST_F(CoreAudioSourceRendererTest, TheMicrophonePlaysOutThroughTheGraphInRealTime) {
    // One graph, on the real-time clock, carries the microphone's tone out through a render device.
    AudioHardware::Instance().SetManualClock(false);
    AudioHardware::Instance().SetPlayoutCapacity(3 * 44100);
    auto speaker = BuildSpeaker();
    const auto device = std::make_shared<SourceDeviceInfo>(
        "iPhone Microphone", pipeline::MediaType::kAudio, "Built-In Microphone", pipeline::SourceDeviceType::kPhysical);
    const auto microphone = BuildMicrophone(device);
    microphone->Attach(speaker);
    ASSERT_EQ(microphone->GetControls()->Start(), MediaStatus::OK);
    const size_t startedAt = AudioHardware::Instance().GetPlayout().size() / 2;
    ASSERT_TRUE(tavrin::test::WaitUntil(
        [&] { return AudioHardware::Instance().GetPlayout().size() / 2 >= startedAt + 44100; }));
    ASSERT_EQ(microphone->GetControls()->Stop(), MediaStatus::OK);
    const auto played = AudioHardware::Instance().GetPlayout();
    std::vector<int16_t> heard(played.begin() + 2 * startedAt, played.begin() + 2 * (startedAt + 44100));
    // The tone is heard within the playback queue's 200 ms and one 4096-frame slice of capture.
    size_t first = 0;
    while (first < heard.size() / 2 && heard[2 * first] == 0) {
        ++first;
    }
    EXPECT_LT(first, static_cast<size_t>(0.2 * 44100) + 4096);
    // From then on it plays at the microphone's pitch and level in most 10 ms blocks (a loaded machine may
    // let the queue run dry now and then).
    size_t blocks = 0;
    size_t sounding = 0;
    std::vector<int16_t> tone;
    for (size_t b = first; b + 441 <= heard.size() / 2; b += 441, ++blocks) {
        const auto begin = heard.begin() + 2 * b;
        const bool silent = std::all_of(begin, begin + 2 * 441, [](int16_t sample) { return sample == 0; });
        if (!silent) {
            ++sounding;
            tone.insert(tone.end(), begin, begin + 2 * 441);
        }
    }
    ASSERT_GT(blocks, 0u);
    EXPECT_GE(sounding * 10, blocks * 8) << sounding << " of " << blocks;
    EXPECT_NEAR(ZeroCrossingFrequency(tone, 2, 44100, 0), 1000.0, 25.0);
    EXPECT_NEAR(*std::max_element(tone.begin(), tone.end()) / 32768.0, 0.5, 0.05);
    speaker.reset();
}

TEST_F(CoreAudioSourceRendererTest, InterruptionsStopTheGraphAndTheirEndStartsItAgain) {
    auto speaker = BuildSpeaker();
    ASSERT_TRUE(tavrin::test::WaitUntil([] { return AudioHardware::Instance().HasRunningGraph(); }));
    application->interruptionBegan->Trigger();
    EXPECT_FALSE(AudioHardware::Instance().HasRunningGraph());
    application->interruptionEnded->Trigger();
    EXPECT_TRUE(AudioHardware::Instance().HasRunningGraph());
    // A media-services reset reactivates the session and lets the graph run on.
    platform::audiotoolbox::AudioSession::SharedInstance().PostNotification(
        platform::audiotoolbox::AudioSession::kMediaServicesWereResetNotification, {});
    session->GetNotificationQueue()->WaitUntilAllOperationsAreFinished();
    EXPECT_TRUE(AudioHardware::Instance().HasRunningGraph());
    EXPECT_TRUE(platform::audiotoolbox::AudioSession::SharedInstance().IsActive());
}

// Blocks its first render until released, so that captured payloads wait in the renderer's queue.
class BlockingRenderDevice final : public IRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        std::unique_lock<std::mutex> lock(mutex_);
        payloads_.push_back(payload);
        condition_.wait(lock, [this] { return released_; });
    }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        condition_.notify_all();
    }
    std::vector<std::shared_ptr<pipeline::Payload>> Payloads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool released_ = false;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
};

TEST_F(CoreAudioSourceRendererTest, AFullCaptureQueueDropsTheNewestPayloadsAndKeepsTheQueuedOnesInOrder) {
    const auto renderer =
        std::dynamic_pointer_cast<CoreAudioSourceRenderer>(factory->GetSharedInstance()->GetCoreAudioDevice());
    ASSERT_NE(renderer, nullptr);
    const auto sink = std::make_shared<BlockingRenderDevice>();
    renderer->SetRenderDevice(sink);
    ASSERT_EQ(renderer->Start(), MediaStatus::OK);
    ASSERT_TRUE(AudioHardware::Instance().Step(1));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return sink->Payloads().size() == 1; }));  // the consumer blocks
    ASSERT_TRUE(AudioHardware::Instance().Step(60));                                     // 50 wait, 10 are dropped
    sink->Release();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return sink->Payloads().size() == 51; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto payloads = sink->Payloads();
    ASSERT_EQ(payloads.size(), 51u);
    for (size_t i = 1; i < payloads.size(); ++i) {
        EXPECT_EQ(payloads[i]->GetSequenceNumber(), payloads[i - 1]->GetSequenceNumber() + 1);
    }
    EXPECT_EQ(renderer->Stop(), MediaStatus::OK);
}

TEST_F(CoreAudioSourceRendererTest, AMissingDeviceFallsBackToTheMicrophoneOfItsKindAndRouteChangesRestartCapture) {
    auto& platform = platform::audiotoolbox::AudioSession::SharedInstance();
    const auto gone = std::make_shared<SourceDeviceInfo>("Gone", pipeline::MediaType::kAudio, "gone-microphone",
                                                         pipeline::SourceDeviceType::kPhysical);
    const auto microphone = BuildMicrophone(gone);
    ASSERT_EQ(microphone->GetControls()->Start(), MediaStatus::OK);
    ASSERT_TRUE(AudioHardware::Instance().HasRunningGraph());
    EXPECT_EQ(platform.GetPreferredInput()->uid, "Built-In Microphone");  // chosen by its kind instead

    AudioHardware::Instance().ClearCalls();
    platform.PostNotification(platform::audiotoolbox::AudioSession::kRouteChangeNotification,
                              {{platform::audiotoolbox::AudioSession::kRouteChangeReasonKey, 2}});
    session->GetNotificationQueue()->WaitUntilAllOperationsAreFinished();
    const auto calls = Calls();
    EXPECT_EQ(CountCalls(calls, "AUGraphStop"), 1u);
    EXPECT_EQ(CountCalls(calls, "AUGraphStart"), 1u);
    EXPECT_TRUE(AudioHardware::Instance().HasRunningGraph());
    EXPECT_THROW(factory->GetSharedInstance()->GetCoreAudioDevice()->GetCaptureDevice(), system::TavrinException);
    ASSERT_EQ(microphone->GetControls()->Stop(), MediaStatus::OK);
    EXPECT_FALSE(AudioHardware::Instance().HasRunningGraph());
}

TEST_F(CoreAudioSourceRendererTest, TheNullDeviceGivesASilentSourceWithoutAGraph) {
    const auto device = std::make_shared<SourceDeviceInfo>("none", pipeline::MediaType::kAudio, "null",
                                                           pipeline::SourceDeviceType::kNull);
    EXPECT_NE(BuildMicrophone(device), nullptr);
    EXPECT_EQ(CountCalls(Calls(), "NewAUGraph"), 0u);
}

TEST_F(CoreAudioSourceRendererTest, AllBuildersShareOneGraphMadeOnce) {
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<ICoreAudioSourceRenderer>> instances(4);
    for (size_t i = 0; i < instances.size(); ++i) {
        threads.emplace_back([this, &instances, i] { instances[i] = factory->GetSharedInstance(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& instance : instances) {
        EXPECT_EQ(instance, instances[0]);
    }
    EXPECT_EQ(CountCalls(Calls(), "NewAUGraph"), 1u);
}

TEST(CoreAudioRenderDeviceBuilderTest, ThePlaybackQueueHolds200MillisecondsOfFrames) {
    for (const auto& c :
         std::vector<std::pair<uint64_t, size_t>>{{0, 1}, {50, 10}, {25, 5}, {48, 9}, {60, 12}, {3, 1}}) {
        EXPECT_EQ(CoreAudioRenderDeviceBuilder::PlaybackQueueFrames(c.first), c.second) << c.first;
    }
}

TEST(CoreAudioSourceRendererRateTest, PrintsTheByteRateOverTheWindow) {
    using std::chrono::microseconds;
    CoreAudioSourceRenderer::History history(100);
    const microseconds now(10000000);
    history.push_back({now - microseconds(1500000), 1000});
    history.push_back({now - microseconds(900000), 1764});
    history.push_back({now - microseconds(500000), 1764});
    history.push_back({now, 1764});
    EXPECT_EQ(CoreAudioSourceRenderer::PrintCurrentRate(history, now, std::chrono::milliseconds(1000)),
              "5880Bps from [3] samples in last [900ms]");
    // Everything of this instant, or nothing in the window: no rate rather than a division by zero.
    CoreAudioSourceRenderer::History instant(100);
    instant.push_back({now, 1764});
    EXPECT_EQ(CoreAudioSourceRenderer::PrintCurrentRate(instant, now, std::chrono::milliseconds(1000)),
              "0Bps from [1] samples in last [0ms]");
    EXPECT_EQ(CoreAudioSourceRenderer::PrintCurrentRate(CoreAudioSourceRenderer::History(100), now,
                                                        std::chrono::milliseconds(1000)),
              "0Bps from [0] samples in last [0ms]");
}

struct CountingTarget {
    MediaStatus Start() {
        ++starts;
        return MediaStatus::Failed;
    }
    MediaStatus Stop() {
        ++stops;
        return MediaStatus::OK;
    }
    int starts = 0;
    int stops = 0;
};

TEST(MediaSourceStartStopControllerTest, StartsAndStopsItsTargetInTurn) {
    const auto target = std::make_shared<CountingTarget>();
    const auto controller = std::make_shared<MediaSourceStartStopController<CountingTarget>>(target);
    EXPECT_EQ(controller->Stop(), MediaStatus::OK);
    EXPECT_EQ(target->stops, 0);
    EXPECT_EQ(controller->Start(), MediaStatus::Failed);
    EXPECT_EQ(controller->Start(), MediaStatus::Failed);  // the stored result
    EXPECT_EQ(target->starts, 1);
    EXPECT_EQ(controller->Stop(), MediaStatus::OK);
    EXPECT_EQ(target->stops, 1);
    EXPECT_EQ(controller->Unwrap(), controller);
}

}  // namespace
}  // namespace test
}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
