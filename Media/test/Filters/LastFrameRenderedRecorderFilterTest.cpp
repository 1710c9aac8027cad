/*
 * Checks, with a hand-written observer, that the filter answers a request for the last frame with
 * the newest media payload it has passed on. The path is a loop: the test triggers the request
 * event, the listener that the filter registered runs, and the filter hands its payload back
 * through the observer, which appends the sequence number to a list. Since the event runs on the
 * calling thread, the answer is in the list as soon as the request returns, and no waiting is
 * needed.
 */
#include "LastFrameRenderedRecorderFilter.h"

#include "Media/IPayloadPipelineObserver.h"

#include "CommonTest/FailureOf.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Disposable/DisposableFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::Payload;

// Raises last-frame requests on the calling thread and records the answers.
class AnsweringObserver : public IPayloadPipelineObserver {
public:
    void RequestLastFrameCapturedOrRendered() override { requests_->Trigger(); }
    std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedRequestedHandler(
        const LastFrameCapturedOrRenderedRequestedEvent::InternalDelegateType& listener) override {
        return requests_->AddListener(listener, "");
    }
    void OnLastFrameCapturedOrRendered(const std::shared_ptr<const Payload>& payload) override {
        // A null payload means that no frame has been seen and becomes -1, which is why the list
        // is signed although sequence numbers are not.
        answers.push_back(payload ? static_cast<int64_t>(payload->GetSequenceNumber()) : -1);
    }
    // The remaining registrations store no listener and return null, and the remaining
    // notifications are dropped; none of them touches the request event or the answers.
    std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedReceivedHandler(
        const LastFrameCapturedOrRenderedReceivedEvent::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterFirstPayloadReceivedHandler(
        const FirstPayloadReceivedEvent::InternalDelegateType&) override {
        return nullptr;
    }
    void OnFirstPayloadReceived() override {}
    std::unique_ptr<disposable::IDisposable> RegisterNoPayloadReceivedHandler(
        const NoPayloadReceivedEvent::InternalDelegateType&) override {
        return nullptr;
    }
    void OnNoPayloadReceived() override {}
    std::unique_ptr<disposable::IDisposable> RegisterVideoDisplayDimensionsChangedHandler(
        const VideoDisplayDimensionsChangedEvent::InternalDelegateType&) override {
        return nullptr;
    }
    void OnVideoDisplayDimensionsChanged(const pipeline::video::Dimensions&) override {}
    std::unique_ptr<disposable::IDisposable> RegisterNativeFrameNotificationHandler(
        const NativeFrameNotificationEvent::InternalDelegateType&) override {
        return nullptr;
    }
    void OnNativeFrameNotification(const INativeFrameNotification&) override {}
    std::unique_ptr<disposable::IDisposable> RegisterEndOfMediaStreamTrackHandler(
        const EndOfMediaStreamTrackEvent::InternalDelegateType&) override {
        return nullptr;
    }
    void OnEndOfStreamReceivedForTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>&,
                                       const pipeline::control::ControlPayloadInfo&) override {}
    uint64_t GetNativeFrameListenerCount() const override { return 0; }

    // Lets a test see whether the filter's registration is still alive without raising a request,
    // which could add an answer.
    uint64_t RequestListeners() const { return requests_->GetListenerCount(); }

    std::vector<int64_t> answers;

private:
    const std::shared_ptr<LastFrameCapturedOrRenderedRequestedEvent> requests_ =
        std::make_shared<LastFrameCapturedOrRenderedRequestedEvent>(
            std::make_shared<const disposable::DisposableFactory>());
};

TEST(LastFrameRenderedRecorderFilterTest, AnswersEachRequestWithTheLastMediaPayloadThatPassed) {
    const auto observer = std::make_shared<AnsweringObserver>();
    auto filter = LastFrameRenderedRecorderFilter::Create(observer);
    EXPECT_EQ(pipeline::test::Printed(*filter), "LastFrameRenderedRecorderFilter[LastFrame=None]");
    observer->RequestLastFrameCapturedOrRendered();

    std::vector<uint64_t> passed;
    const pipeline::SharedPayloadSinkHandler sink(
        [&passed](pipeline::SharedPayloadFlow payload) { passed.push_back(payload->GetSequenceNumber()); });
    const auto video = pipeline::test::MakeVideo(5);
    filter->ApplyFilter(video, sink);
    filter->ApplyFilter(pipeline::test::MakeControl(6), sink);
    observer->RequestLastFrameCapturedOrRendered();
    // The frame is a temporary and the sink keeps just its number, so the answer 7 depends on the
    // filter holding on to the payload itself.
    filter->ApplyFilter(pipeline::test::MakeVideo(7), sink);
    observer->RequestLastFrameCapturedOrRendered();
    EXPECT_EQ(passed, (std::vector<uint64_t>{5, 6, 7})) << "every payload passes, control ones too";
    EXPECT_EQ(observer->answers, (std::vector<int64_t>{-1, 5, 7})) << "control payloads are not remembered";
    EXPECT_NE(pipeline::test::Printed(*filter).find("LastFrameRenderedRecorderFilter[LastFrame="), std::string::npos);
    EXPECT_EQ(pipeline::test::Printed(*filter).find("None"), std::string::npos);

    // Dropping the test's pointer destroys the filter, and its listener has to go with it: a
    // request raised afterwards finds nobody to answer, so the list stays at three entries.
    filter.reset();
    EXPECT_EQ(observer->RequestListeners(), 0u) << "the registration ends with the filter";
    observer->RequestLastFrameCapturedOrRendered();
    EXPECT_EQ(observer->answers.size(), 3u);
}

TEST(LastFrameRenderedRecorderFilterTest, RefusesToBeMadeWithoutAnObserver) {
    // The text is searched for as a part of the failure message, so whatever surrounds it may
    // vary.
    EXPECT_NE(tavrin::test::FailureOf([] {
                  LastFrameRenderedRecorderFilter::Create(nullptr);
              }).find("No payload observer provided"),
              std::string::npos);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
