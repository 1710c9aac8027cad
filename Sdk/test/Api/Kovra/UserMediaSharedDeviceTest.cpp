/*
 * Checks that two streams capturing the same synthetic devices do not end each other's media. Two
 * requests name the same device ids, receivers count the payloads of the second stream, the first
 * stream is ended in one of several ways, and the counts must go on rising. The receivers have to
 * be attached and seen counting before the first stream ends, or the later check would prove
 * nothing about the ending.
 */
#include "UserMediaFixture.h"

#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include "CommonTest/WaitUntil.h"
#include "Pipeline/Payload.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStreamSubscription.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using tavrin::common::RequestStatus;
using tavrin::kovra::ConstraintType;
using tavrin::kovra::DeviceCapability;
using tavrin::kovra::DeviceCapabilityConstraints;
using tavrin::kovra::DeviceConstraint;
using tavrin::kovra::UserMediaOptions;

// Both ids are exact, so each request made with these options is bound to the same camera and
// microphone.
UserMediaOptions SharedDeviceOptions() {
    const auto device = [](const char* id) {
        return DeviceCapabilityConstraints{
            {DeviceCapability::DeviceId, {DeviceConstraint(ConstraintType::Exact, std::string(id))}}};
    };
    UserMediaOptions options;
    options.audio.enabled = true;
    options.audio.capabilityConstraints = device("Synthetic#syntheticAudio");
    options.video.enabled = true;
    options.video.capabilityConstraints = device("Synthetic#syntheticVideo");
    return options;
}

// Counts what the stream origin of a track receives.
class SharedDeviceReceiver {
public:
    // Registers its handler while still being constructed, which works because the members are
    // initialised in declaration order: the counter, then the subscription, then the registration
    // that needs both. The handler holds its own shared pointer to the counter and does not refer
    // to the receiver.
    explicit SharedDeviceReceiver(const std::shared_ptr<webrtc::IMediaStreamTrack>& track)
        : subscription_(
              track->GetIStream()->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none)),
          registration_(subscription_->RegisterRtpMessageHandler(
              [count = count_](const std::shared_ptr<pipeline::Payload>&) {
                  ++*count;
                  return true;
              },
              "received")) {}

    int Count() const { return count_->load(); }

    // True once more than `more` payloads arrived after this call.
    bool ReceivesMore(int more) const {
        // Counts from the moment of the call: with 10 payloads so far and more = 2, the wait ends
        // at 13. Earlier payloads therefore cannot satisfy a later check.
        const int before = Count();
        return tavrin::test::WaitUntil([&] { return Count() > before + more; });
    }

private:
    // Atomic because payloads may arrive on another thread. It must stay the first member, since
    // registration_ copies this pointer when it is initialised.
    const std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
    const std::shared_ptr<webrtc::IStreamSubscription> subscription_;
    const std::unique_ptr<disposable::IDisposable> registration_;
};

class UserMediaSharedDeviceTest : public UserMediaFixture {};

// Two requests of one process capture the same synthetic camera and microphone, so the second reuses the
// devices' published sources: when the first stream ends, however it ends, the second keeps its media.
TEST_F(UserMediaSharedDeviceTest, EndingOneStreamOfASharedDeviceLeavesTheOtherStreamsMediaRunning) {
    struct Case {
        const char* name;
        // Takes a pointer to the test's own shared_ptr, so that a case can release the stream by
        // resetting it.
        std::function<void(std::shared_ptr<UserMediaStream>*)> end;
    };
    const Case cases[] = {
        {"media stream stopped",
         [](std::shared_ptr<UserMediaStream>* stream) { (*stream)->GetMediaStream()->Stop("done"); }},
        {"stream released", [](std::shared_ptr<UserMediaStream>* stream) { stream->reset(); }},
        {"stopped, then released",
         [](std::shared_ptr<UserMediaStream>* stream) {
             (*stream)->GetMediaStream()->Stop("done");
             stream->reset();
         }},
    };
    // One build serves all cases, so later cases also capture the devices again after earlier
    // streams have ended.
    const auto userMedia = Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<UserMediaStream> first;
        std::shared_ptr<UserMediaStream> second;
        ASSERT_EQ(Request(*userMedia, SharedDeviceOptions(), &first), RequestStatus::kOk);
        ASSERT_EQ(Request(*userMedia, SharedDeviceOptions(), &second), RequestStatus::kOk);
        const auto secondStream = InnerStream(*second)->GetWebrtcMediaStream();
        ASSERT_NE(secondStream, nullptr);
        const SharedDeviceReceiver camera(secondStream->GetVideoTracks().front());
        const SharedDeviceReceiver microphone(secondStream->GetAudioTracks().front());
        // Establishes that both tracks are running while the two streams exist.
        ASSERT_TRUE(camera.ReceivesMore(2));
        ASSERT_TRUE(microphone.ReceivesMore(2));

        c.end(&first);
        EXPECT_TRUE(camera.ReceivesMore(2)) << camera.Count() << " video payloads";
        EXPECT_TRUE(microphone.ReceivesMore(2)) << microphone.Count() << " audio payloads";
        // Ends the remaining stream too, so that it does not run on into the next case.
        second->GetMediaStream()->Stop("done");
    }
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
