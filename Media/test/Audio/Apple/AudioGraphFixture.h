/*
 * Assembles an AudioGraph with its services on a simulated audio device, so tests can drive it and
 * observe it without real hardware. Inputs are the application events, the permissions and tone
 * sources that a test sets up; outputs are the device's log of calls and whether a graph is
 * running. The graph is created on the first call to Graph(), which leaves time to change the
 * services before it exists. Its work runs through a dispatcher, so the fixture queues empty tasks
 * and waits for them before it reads state or tears down.
 */
#pragma once

#include "Audio/Apple/AudioGraph.h"
#include "Platform/AudioToolbox/AudioHardware.h"
#include "Platform/AudioToolbox/AudioSession.h"

#include "Common/Event/EventHandler.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "Media/Audio/Apple/IosAudioSession.h"
#include "Media/Audio/AudioPullSourceRegistry.h"
#include "Media/Audio/IAudioPullSource.h"
#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/EmptySourceDeviceEnumerator.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {
namespace test {

// An application whose background, foreground and interruption notifications the test raises.
class ApplicationEvents final : public tavrin::test::FakeApplicationStatus {
public:
    explicit ApplicationEvents(const std::shared_ptr<const event::EventHandlerFactory>& factory)
        : background(factory->CreateEventHandler<event::EventHandler<>>()),
          foreground(factory->CreateEventHandler<event::EventHandler<>>()),
          interruptionBegan(factory->CreateEventHandler<event::EventHandler<>>()),
          interruptionEnded(factory->CreateEventHandler<event::EventHandler<>>()) {}
    // Can be const although it adds a listener, because the members are const pointers to handlers
    // that are not const themselves. The caller receives the registration as a disposable.
    std::unique_ptr<disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType& listener) const override {
        return background->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterWillEnterForegroundNotificationHandler(
        const ListenerType& listener) const override {
        return foreground->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterDidBeginAudioInterruptionNotificationHandler(
        const ListenerType& listener) const override {
        return interruptionBegan->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterDidEndAudioInterruptionNotificationHandler(
        const ListenerType& listener) const override {
        return interruptionEnded->AddListener(listener, "");
    }
    const std::shared_ptr<event::EventHandler<>> background;
    const std::shared_ptr<event::EventHandler<>> foreground;
    const std::shared_ptr<event::EventHandler<>> interruptionBegan;
    const std::shared_ptr<event::EventHandler<>> interruptionEnded;
};

// Answers no to recording in the background at all times; background playback starts as no and can
// be switched by a test. The flag is atomic, so it may change while another thread asks.
class Permissions final : public os::IAppPermissions {
public:
    bool CanPlayAudioInBackground() const override { return playInBackground; }
    bool CanRecordAudioInBackground() const override { return false; }
    bool CanRecordVideoInBackground() const override { return false; }
    std::atomic<bool> playInBackground{false};
};

// A pull source holding interleaved stereo 16-bit frames of a sine, made on demand.
class TonePullSource final : public IAudioPullSource {
public:
    // Computes the whole tone up front, so TryCopyTo has nothing to do but copy. The rate is fixed
    // at 48000 Hz: a 1000 Hz tone repeats after 48 frames and peaks at frame 12, with 32767 for
    // amplitude 1. An amplitude beyond 1 would exceed the 16-bit range.
    TonePullSource(double frequency, double amplitude, size_t frames) {
        constexpr double kTwoPi = 6.283185307179586;
        samples_.resize(frames * 2);
        for (size_t f = 0; f < frames; ++f) {
            const auto value =
                static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(kTwoPi * frequency * f / 48000.0)));
            samples_[2 * f] = value;
            samples_[2 * f + 1] = value;
        }
    }
    // Copies the full request or nothing. Of 480 frames, which are 1920 bytes, a first request for
    // 1024 leaves 896, so a second one for 1024 returns false and does not move the position.
    // Requests should be whole frames of 4 bytes, since the position counts 16-bit samples and an
    // odd byte would be lost from it.
    bool TryCopyTo(void* destination, size_t byteCount) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if ((samples_.size() - position_) * 2 < byteCount) {
            return false;
        }
        std::memcpy(destination, samples_.data() + position_, byteCount);
        position_ += byteCount / 2;
        return true;
    }
    size_t GetNumberOfBytesAvailable() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return (samples_.size() - position_) * 2;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    // Counted in samples, not bytes or frames, and guarded by mutex_ together with the reads of
    // samples_.
    size_t position_ = 0;
};

// The services of a graph, a fresh stand-in device with a hand-stepped clock, and the graph.
class AudioGraphFixture : public ::testing::Test {
protected:
    // Members are constructed before this body, so the IosAudioSession already exists when the
    // device and the shared AudioSession are reset. The short delay keeps deactivation retries
    // from slowing the tests.
    AudioGraphFixture() {
        platform::audiotoolbox::AudioHardware::Instance().Reset();
        platform::audiotoolbox::AudioHardware::Instance().SetManualClock(true);
        platform::audiotoolbox::AudioSession::SharedInstance().Reset();
        session->SetDeactivationRetryDelay(std::chrono::milliseconds(1));
    }

    ~AudioGraphFixture() override {
        // Reactions still queued hold the graph, and with it the session.
        graph_.reset();
        // Two rounds, because a task queued before the first empty one may itself queue another
        // behind it; the second round waits for that follow-up. The device is reset only
        // afterwards, when this work no longer uses it.
        for (int i = 0; i < 2; ++i) {
            dispatcher->Dispatch<void>([] {}, "drain")->Wait();
        }
        platform::audiotoolbox::AudioHardware::Instance().Reset();
    }

    // Returns a reference to the pointer itself, so a test can reset it to destroy the graph
    // midway; the next call then builds a new one from the same services.
    std::shared_ptr<AudioGraph>& Graph() {
        if (!graph_) {
            graph_ = AudioGraph::Create(observables, registry, session, enumerator, dispatcher, idStrategy, buffers,
                                        payloads, clock, services.disposableFactory, application, permissions, logger);
        }
        return graph_;
    }

    std::vector<std::string> Calls() const { return platform::audiotoolbox::AudioHardware::Instance().GetCalls(); }

    // rfind with position 0 can match only at the start, which makes this a prefix test. Prefix
    // "AudioUnit" would also count a call named "AudioUnitRender".
    static size_t CountCalls(const std::vector<std::string>& calls, const std::string& prefix) {
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                                 [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    // Whether the graph runs once the dispatcher has run every task queued before.
    bool IsRunning() {
        dispatcher->Dispatch<void>([] {}, "sync")->Wait();
        return platform::audiotoolbox::AudioHardware::Instance().HasRunningGraph();
    }

    // Declared first and so destroyed last, because the members below are built from its
    // factories.
    tavrin::test::ThreadingTestServices services;
    const std::shared_ptr<observable::ObservableFactory> observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(services.disposableFactory), services.disposableFactory);
    const std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("CoreAudio", boost::none, false);
    const std::shared_ptr<IosAudioSession> session = MakeSession();
    const std::shared_ptr<AudioPullSourceRegistry> registry =
        std::make_shared<AudioPullSourceRegistry>(services.eventHandlerFactory, services.disposableFactory);
    const std::shared_ptr<const ISourceDeviceEnumerator> enumerator = std::make_shared<EmptySourceDeviceEnumerator>();
    // The waitable outer layer supplies the handle whose Wait() the destructor and IsRunning()
    // depend on.
    const std::shared_ptr<AudioGraph::Dispatcher> dispatcher =
        services.dispatcherFactory->CreateWaitableDispatcher(services.dispatcherFactory->EnsureThreadSafety(
            services.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
                10, "AudioGraph", threading::ProducerConsumerOverflowPolicy::Fail, false)));
    const std::shared_ptr<const IDeviceIdCompositionStrategy> idStrategy =
        std::make_shared<DeviceIdCompositionStrategy>();
    const std::shared_ptr<memory::BufferFactory> buffers = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloads = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<ApplicationEvents> application =
        std::make_shared<ApplicationEvents>(services.eventHandlerFactory);
    const std::shared_ptr<Permissions> permissions = std::make_shared<Permissions>();

private:
    // One session lives at a time: the last test's may still be held by work ending on its threads.
    std::shared_ptr<IosAudioSession> MakeSession() {
        tavrin::test::WaitUntil(
            [] { return system::EnsureSingleLiveInstance<IosAudioSession>::GetLiveInstanceCount() == 0; });
        return std::make_shared<IosAudioSession>(services.eventHandlerFactory, observables, logger);
    }

    std::shared_ptr<AudioGraph> graph_;
};

}  // namespace test
}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
