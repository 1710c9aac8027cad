#include "Media/PayloadPipelineObserver.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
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
    EXPECT_EQ(nested.size(), 3U);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
