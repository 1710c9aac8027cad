/*
 * Checks that a DataQualityRelay carries signals both ways between a payload pipeline and two
 * streams. Payload events raised on `observer_` travel through the relay to `inputOrigin_`, where
 * a registered callback collects them in `states_`. Bit rate notifications published at
 * `outputOrigin_` travel back the other way and are counted in `notifications_`. Each test creates
 * its own relay after the fixture has registered both callbacks, and holds it in a local, since
 * relaying lasts only as long as the relay does.
 */
#include "Media/DataQualityRelay.h"

#include "CommonTest/CapturingLogSink.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Media/PayloadPipelineObserver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using webrtc::StreamDataState;

class DataQualityRelayTest : public testing::Test {
protected:
    DataQualityRelayTest() {
        // The loop goes over pointers to the members, so each pass stores a new stream in the
        // fixture itself and not in a copy.
        for (auto* origin : {&inputOrigin_, &outputOrigin_}) {
            *origin = streams_.streamManager->CreateStream(streams_.AudioSdp());
        }
        input_ = streams_.streamManager->SubscribeToStream(inputOrigin_);
        // Both callbacks sit on the input's origin, so whatever they record has come through the
        // relay. The returned registrations are kept for the length of the test.
        registrations_.push_back(
            inputOrigin_->RegisterStreamDataStateChangeObserver([this](const StreamDataState& state) {
                states_.push_back(state);
                return true;
            }));
        registrations_.push_back(inputOrigin_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
            [this](const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&) {
                ++notifications_;
                return true;
            }));
    }

    std::shared_ptr<DataQualityRelay> Relay(const std::shared_ptr<webrtc::IStreamOrigin>& output) {
        return DataQualityRelay::CreateDataQualityRelay(observer_, input_, output, streams_.disposableFactory, logger_);
    }

    tavrin::test::CapturingLogSink log_;
    webrtc::test::StreamTestServices streams_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RelayTest", boost::none, false);
    std::shared_ptr<IPayloadPipelineObserver> observer_ = std::make_shared<PayloadPipelineObserver>(
        std::make_shared<event::EventHandlerFactory>(streams_.disposableFactory));
    std::shared_ptr<webrtc::IStreamOrigin> inputOrigin_;
    std::shared_ptr<webrtc::IStreamOrigin> outputOrigin_;
    std::shared_ptr<webrtc::IStreamSubscription> input_;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
    std::vector<StreamDataState> states_;
    int notifications_ = 0;
};

TEST_F(DataQualityRelayTest, RelaysDataEventsAsStreamDataStates) {
    // Without an output there is nothing to take notifications from, but the payload side must
    // still work.
    const auto relay = Relay(nullptr);
    EXPECT_TRUE(log_.Contains("] No need to relay TMMBN events"));
    observer_->OnFirstPayloadReceived();
    observer_->OnNoPayloadReceived();
    observer_->OnFirstPayloadReceived();
    EXPECT_EQ(states_,
              (std::vector<StreamDataState>{StreamDataState::kData, StreamDataState::kNone, StreamDataState::kData}));
    EXPECT_TRUE(log_.Contains("] Relaying no data event."));
    // Published at an origin the relay was never given, so the count at the input stays 0.
    outputOrigin_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification({});
    EXPECT_EQ(notifications_, 0);
}

TEST_F(DataQualityRelayTest, RelaysTheOriginsBitRateNotificationsBack) {
    const auto relay = Relay(outputOrigin_);
    EXPECT_FALSE(log_.Contains("No need to relay TMMBN events"));
    outputOrigin_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification({});
    EXPECT_EQ(notifications_, 1);
    std::ostringstream text;
    relay->Print(&text);
    EXPECT_NE(text.str().find(", HasInput=1, HasOutput=1]"), std::string::npos) << text.str();
}

TEST_F(DataQualityRelayTest, RelayingEndsWithTheRelay) {
    auto relay = Relay(outputOrigin_);
    // Drops the test's reference; the "destroying" line then shows that nothing else kept the
    // relay alive.
    relay.reset();
    EXPECT_TRUE(log_.Contains("]: destroying"));
    observer_->OnFirstPayloadReceived();
    outputOrigin_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification({});
    EXPECT_TRUE(states_.empty());
    EXPECT_EQ(notifications_, 0);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
