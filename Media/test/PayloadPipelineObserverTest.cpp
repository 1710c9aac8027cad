#include "Media/PayloadPipelineObserver.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "Pipeline/Control/ControlPayloadInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

class PayloadPipelineObserverTest : public ::testing::Test {
protected:
    const std::shared_ptr<PayloadPipelineObserver> observer_ = std::make_shared<PayloadPipelineObserver>(
        std::make_shared<event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>()));
};

// A registrant learns the current data state once: at registration when it has been reached.
TEST_F(PayloadPipelineObserverTest, ARegistrantLearnsTheCurrentDataStateExactlyOnce) {
    int noPayloadEarly = 0;
    const auto early = observer_->RegisterNoPayloadReceivedHandler([&] { return ++noPayloadEarly, true; });
    EXPECT_EQ(noPayloadEarly, 0);

    observer_->OnFirstPayloadReceived();
    int firstPayload = 0;
    const auto first = observer_->RegisterFirstPayloadReceivedHandler([&] { return ++firstPayload, true; });
    EXPECT_EQ(firstPayload, 1);
    observer_->OnFirstPayloadReceived();
    EXPECT_EQ(firstPayload, 2);

    observer_->OnNoPayloadReceived();
    EXPECT_EQ(noPayloadEarly, 1);
    int noPayloadLate = 0;
    int firstPayloadLate = 0;
    const auto late = observer_->RegisterNoPayloadReceivedHandler([&] { return ++noPayloadLate, true; });
    const auto firstLate = observer_->RegisterFirstPayloadReceivedHandler([&] { return ++firstPayloadLate, true; });
    EXPECT_EQ(noPayloadLate, 1);
    EXPECT_EQ(firstPayloadLate, 0);
}

TEST_F(PayloadPipelineObserverTest, AFailingListenerNeverReachesThePipelineThread) {
    int calls = 0;
    const auto throwing = observer_->RegisterFirstPayloadReceivedHandler([&]() -> bool {
        ++calls;
        throw std::runtime_error("listener failed");
    });
    const auto dimensions = observer_->RegisterVideoDisplayDimensionsChangedHandler(
        [](const pipeline::video::Dimensions&) -> bool { throw std::runtime_error("listener failed"); });
    const auto ended = observer_->RegisterEndOfMediaStreamTrackHandler(
        [](const std::shared_ptr<webrtc::IMediaStreamTrack>&, const pipeline::control::ControlPayloadInfo&) -> bool {
            throw std::runtime_error("listener failed");
        });
    EXPECT_NO_THROW(observer_->OnFirstPayloadReceived());
    EXPECT_NO_THROW(observer_->OnFirstPayloadReceived());
    EXPECT_EQ(calls, 2);
    EXPECT_NO_THROW(observer_->OnVideoDisplayDimensionsChanged({640, 360}));
    EXPECT_NO_THROW(observer_->OnEndOfStreamReceivedForTrack(nullptr, pipeline::control::ControlPayloadInfo()));
}

TEST_F(PayloadPipelineObserverTest, TheNativeFrameListenerCountFollowsRegistrations) {
    EXPECT_EQ(observer_->GetNativeFrameListenerCount(), 0U);
    auto first =
        observer_->RegisterNativeFrameNotificationHandler([](const INativeFrameNotification&) { return true; });
    const auto second =
        observer_->RegisterNativeFrameNotificationHandler([](const INativeFrameNotification&) { return true; });
    EXPECT_EQ(observer_->GetNativeFrameListenerCount(), 2U);
    first->Dispose();
    EXPECT_EQ(observer_->GetNativeFrameListenerCount(), 1U);
}

// Data-state events from a pipeline thread and registrations from others, including one from inside
// a listener: every registrant made after the last event has been told its state.
TEST_F(PayloadPipelineObserverTest, RegistrationsRaceDataStateEventsWithoutLosingTheState) {
    std::atomic<bool> running{true};
    std::vector<std::unique_ptr<disposable::IDisposable>> nested;
    const auto reentrant = observer_->RegisterFirstPayloadReceivedHandler([&] {
        if (nested.size() < 3) {
            nested.push_back(observer_->RegisterNoPayloadReceivedHandler([] { return true; }));
        }
        return true;
    });
    std::thread pipeline([&] {
        for (int i = 0; i < 2000; ++i) {
            observer_->OnNoPayloadReceived();
            observer_->OnFirstPayloadReceived();
        }
        running = false;
    });
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    while (running) {
        registrations.push_back(observer_->RegisterFirstPayloadReceivedHandler([] { return true; }));
        registrations.pop_back();
    }
    pipeline.join();
    std::atomic<int> told{0};
    const auto last = observer_->RegisterFirstPayloadReceivedHandler([&] { return ++told, true; });
    EXPECT_EQ(told, 1);
    // Events raised while a registration delivers merge, so the listener may have run only for the
    // last one; its registration from inside its call took effect each time.
    EXPECT_GE(nested.size(), 1U);
    EXPECT_LE(nested.size(), 3U);
}

// While a listener holds the delivering thread, another thread's events wait in the queue, up to
// its capacity; the raiser never waits and never fails. Its data-state events merge into one that
// tells the latest state, after the events queued before it.
TEST_F(PayloadPipelineObserverTest, AFullQueueDropsEventsButStillTellsTheLatestDataState) {
    tavrin::test::CapturingLogSink log;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    std::vector<std::string> delivered;
    const auto dimensions =
        observer_->RegisterVideoDisplayDimensionsChangedHandler([&](const pipeline::video::Dimensions& size) {
            std::unique_lock<std::mutex> lock(mutex);
            delivered.push_back(std::to_string(size.width));
            if (size.width == 1) {
                holding = true;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
            }
            return true;
        });
    const auto first = observer_->RegisterFirstPayloadReceivedHandler([&] {
        std::lock_guard<std::mutex> lock(mutex);
        delivered.push_back("first");
        return true;
    });
    const auto none = observer_->RegisterNoPayloadReceivedHandler([&] {
        std::lock_guard<std::mutex> lock(mutex);
        delivered.push_back("none");
        return true;
    });

    std::thread pipeline([&] { observer_->OnVideoDisplayDimensionsChanged({1, 1}); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    // Everything below returns while the listener still holds the pipeline thread.
    for (uint32_t width = 2; width <= 31; ++width) {
        EXPECT_NO_THROW(observer_->OnVideoDisplayDimensionsChanged({width, 1}));
    }
    for (int i = 0; i < 50; ++i) {
        EXPECT_NO_THROW(observer_->OnFirstPayloadReceived());
        EXPECT_NO_THROW(observer_->OnNoPayloadReceived());
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(delivered, std::vector<std::string>{"1"});
        release = true;
    }
    changed.notify_all();
    pipeline.join();

    std::vector<std::string> expected{"1"};
    for (uint32_t width = 2; width <= 1 + PayloadPipelineObserver::kQueueCapacity; ++width) {
        expected.push_back(std::to_string(width));
    }
    expected.push_back("none");
    EXPECT_EQ(delivered, expected);
    EXPECT_TRUE(log.Contains("Observer queue full (20 events), dropping [OnVideoDisplayDimensionsChanged]"));

    // The state told is the state kept: a late registrant hears of it once.
    int lateNone = 0;
    int lateFirst = 0;
    const auto lateNoneRegistration = observer_->RegisterNoPayloadReceivedHandler([&] { return ++lateNone, true; });
    const auto lateFirstRegistration =
        observer_->RegisterFirstPayloadReceivedHandler([&] { return ++lateFirst, true; });
    EXPECT_EQ(lateNone, 1);
    EXPECT_EQ(lateFirst, 0);
    // With nobody delivering, an event is delivered before its raiser returns.
    observer_->OnFirstPayloadReceived();
    EXPECT_EQ(lateFirst, 1);
    EXPECT_EQ(delivered.back(), "first");
}

// A registration from another thread waits for the event being delivered, then is in force.
TEST_F(PayloadPipelineObserverTest, ARegistrationWaitsForTheDeliveryUnderWay) {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    const auto holder = observer_->RegisterEndOfMediaStreamTrackHandler(
        [&](const std::shared_ptr<webrtc::IMediaStreamTrack>&, const pipeline::control::ControlPayloadInfo&) {
            std::unique_lock<std::mutex> lock(mutex);
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            return true;
        });
    std::thread pipeline([&] {
        observer_->OnEndOfStreamReceivedForTrack(nullptr, pipeline::control::ControlPayloadInfo());
        observer_->OnFirstPayloadReceived();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    std::atomic<bool> registered{false};
    std::atomic<int> told{0};
    std::unique_ptr<disposable::IDisposable> late;
    std::thread registrant([&] {
        late = observer_->RegisterFirstPayloadReceivedHandler([&] { return ++told, true; });
        registered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(registered.load());
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    registrant.join();
    pipeline.join();
    EXPECT_TRUE(registered.load());
    // Told once: by the event that followed the registration, or at registration if it came first.
    EXPECT_EQ(told.load(), 1);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
