// The inputs of one group of one outgoing stream: registered by media stream id, a video input
// elected switching master at the first payload, the others told how far they lag behind the
// newest input when the master switches, and the registry entry gone with the last input.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Media/Stream/Switching/Groups/SwitchingGroupInputStreamRegistry.h"
#include "PassThroughSynchronization.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Stream/Switching/Groups/SwitchingGroupInputStreamStrategy.h"
#include "WebrtcTest/FakeSwitchingStreamStrategy.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {
namespace {

using pipeline::Payload;
using std::chrono::microseconds;

// Registers inputs in a registry whose synchronization leaves time stamps alone, so the lags and
// delays expected below are plain differences of the microsecond values handed to Deliver.
class SwitchingGroupsMediaStreamTest : public testing::Test {
protected:
    // The media name selects the SDP the registry reads: "video" gives one H264 section, anything
    // else one opus section, and "two" that opus section twice, for the registration that must be
    // refused.
    std::shared_ptr<webrtc::test::FakeSwitchingStreamStrategy> Strategy(const std::string& media) {
        auto strategy = std::make_shared<webrtc::test::FakeSwitchingStreamStrategy>(streams_.eventHandlerFactory);
        const std::string section =
            media == "video" ? "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\n"
                             : "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n";
        strategy->sdp = streams_.Read(webrtc::test::StreamTestServices::SessionLines() + section +
                                      (media == "two" ? section : std::string()));
        return strategy;
    }

    // Feeds one payload with nothing but a media type and a time stamp in microseconds.
    // OnRtpPacketReceived is called on the concrete class, so the input must be a
    // SwitchingGroupInputStreamStrategy, or the cast yields null.
    static void Deliver(const std::shared_ptr<ISwitchingGroupInputStreamStrategy>& input, int64_t timestamp) {
        pipeline::PayloadBuilder builder;
        std::dynamic_pointer_cast<SwitchingGroupInputStreamStrategy>(input)->OnRtpPacketReceived(
            builder.WithMediaType(pipeline::MediaType::kRtp).WithTimeStamp(microseconds(timestamp)).BuildPayload());
    }

    // Declaration order matters: members are initialized from top to bottom, observables_ takes
    // disposables_, and registry_ takes both and the logger of streams_.
    webrtc::test::StreamTestServices streams_;
    std::shared_ptr<disposable::DisposableFactory> disposables_ = std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<SwitchingGroupInputStreamRegistry> registry_ = std::make_shared<SwitchingGroupInputStreamRegistry>(
        std::make_shared<switching::test::PassThroughSynchronizationFactory>(),
        std::make_shared<event::EventHandlerFactory>(disposables_), observables_,
        std::make_shared<pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(streams_.logger),
        std::make_shared<pipeline::PayloadFactory>(), nullptr, streams_.logger);
};

// Both inputs share one id and so one media stream. Audio registers first, yet video becomes
// master. Asking the master has two effects: it returns the master's own lag behind the newest
// input and sends the other input its lag as a request.
TEST_F(SwitchingGroupsMediaStreamTest, TheVideoInputLeadsAndTheOthersFollowByTheirLag) {
    const auto audio = registry_->Register(Strategy("audio"), std::string("GroupId:1-MediaStreamId:a"));
    const auto video = registry_->Register(Strategy("video"), std::string("GroupId:1-MediaStreamId:a"));
    std::vector<int64_t> audioRequests;
    std::vector<int64_t> videoRequests;
    auto audioSubscription =
        audio->GetSwitchRequestObservable()->Subscribe(observable::Subscriber<microseconds, std::exception>(
            [&](const microseconds& d) { audioRequests.push_back(d.count()); }));
    auto videoSubscription =
        video->GetSwitchRequestObservable()->Subscribe(observable::Subscriber<microseconds, std::exception>(
            [&](const microseconds& d) { videoRequests.push_back(d.count()); }));
    microseconds delay(-1);
    EXPECT_THROW(video->CanSwitchFromThisStreamNow(&delay), system::TavrinException) << "no payload yet";

    Deliver(video, 10000000);
    Deliver(audio, 9950000);
    EXPECT_FALSE(audio->CanSwitchFromThisStreamNow(&delay));
    EXPECT_EQ(delay.count(), -1) << "left untouched";
    EXPECT_TRUE(video->CanSwitchFromThisStreamNow(&delay));
    EXPECT_EQ(delay.count(), 0);
    // Newest time stamp 10000000 less audio's 9950000 is 50000. There is a single entry, so the
    // refused question to audio above sent no request.
    EXPECT_EQ(audioRequests, std::vector<int64_t>{50000});
    EXPECT_TRUE(videoRequests.empty()) << "the master gets no requests of its own";

    Deliver(audio, 10020000);  // audio now ahead
    EXPECT_TRUE(video->CanSwitchFromThisStreamNow(&delay));
    // The newest is now audio's 10020000, so video at 10000000 is 20000 behind and audio itself 0;
    // a request of 0 is still sent.
    EXPECT_EQ(delay.count(), 20000);
    EXPECT_EQ(audioRequests, (std::vector<int64_t>{50000, 0}));

    try {
        // Registration under an id ends with the first payload of its media stream, as the master
        // has been elected by then.
        registry_->Register(Strategy("video"), std::string("GroupId:1-MediaStreamId:a"));
        FAIL();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("Attempting to register a group input stream with media type [video] after RTP packets "
                            "have already been received"),
                  std::string::npos)
            << exception.what();
    }
}

// Without an id nothing is shared: a payload for first elects a master there and leaves second in
// the state where asking throws.
TEST_F(SwitchingGroupsMediaStreamTest, InputsWithoutIdGetMediaStreamsOfTheirOwn) {
    const auto first = registry_->Register(Strategy("audio"), boost::none);
    const auto second = registry_->Register(Strategy("audio"), boost::none);
    Deliver(first, 1000);
    microseconds delay(-1);
    EXPECT_TRUE(first->CanSwitchFromThisStreamNow(&delay)) << "the only input is its stream's master";
    EXPECT_THROW(second->CanSwitchFromThisStreamNow(&delay), system::TavrinException)
        << "the other stream has seen no payload";
    try {
        registry_->Register(Strategy("two"), boost::none);
        FAIL();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(
            std::string(exception.what())
                .find("Attempting to register a group input stream with [2] media sections (expecting 1). SDP: ["),
            std::string::npos)
            << exception.what();
    }
}

// The registry entry lives as long as an input of it does. Were the id still bound to the old
// stream, the second registration would throw, because that stream has already received a payload.
TEST_F(SwitchingGroupsMediaStreamTest, TheLastInputGoneTheIdNamesANewMediaStream) {
    auto first = registry_->Register(Strategy("video"), std::string("k"));
    Deliver(first, 1000);
    // Drops the last reference held here; a copy kept in the test would leave the old media stream
    // registered.
    first.reset();
    // A new stream under the same id accepts registrations again.
    const auto again = registry_->Register(Strategy("video"), std::string("k"));
    microseconds delay(-1);
    // Throwing here shows that the payload at 1000 has not carried over.
    EXPECT_THROW(again->CanSwitchFromThisStreamNow(&delay), system::TavrinException);
    Deliver(again, 2000);
    EXPECT_TRUE(again->CanSwitchFromThisStreamNow(&delay));
    // Cloning is refused for an input of this kind, even for one that is master.
    EXPECT_THROW(again->CloneSwitchingStreamStrategy(boost::uuids::uuid{}, nullptr, nullptr), system::TavrinException);
}

}  // namespace
}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
