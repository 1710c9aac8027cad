#pragma once

#include "Media/IPayloadPipelineObserver.h"
#include "Sdk/Media/INativeFrameNotification.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandler.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace sdk {
namespace test {

// An observer whose events run on the raising thread; the test raises them as a pipeline would.
class FakePayloadPipelineObserver : public media::IPayloadPipelineObserver {
public:
    void RequestLastFrameCapturedOrRendered() override {
        ++lastFrameRequests;
        lastFrameRequested_->Trigger();
    }
    std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedRequestedHandler(
        const LastFrameCapturedOrRenderedRequestedEvent::InternalDelegateType& listener) override {
        return lastFrameRequested_->AddListener(listener, "");
    }
    void OnLastFrameCapturedOrRendered(const std::shared_ptr<const pipeline::Payload>& payload) override {
        lastFrameReceived_->Trigger(payload);
    }
    std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedReceivedHandler(
        const LastFrameCapturedOrRenderedReceivedEvent::InternalDelegateType& listener) override {
        return lastFrameReceived_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterFirstPayloadReceivedHandler(
        const FirstPayloadReceivedEvent::InternalDelegateType& listener) override {
        return firstPayload_->AddListener(listener, "");
    }
    void OnFirstPayloadReceived() override { firstPayload_->Trigger(); }
    std::unique_ptr<disposable::IDisposable> RegisterNoPayloadReceivedHandler(
        const NoPayloadReceivedEvent::InternalDelegateType& listener) override {
        return noPayload_->AddListener(listener, "");
    }
    void OnNoPayloadReceived() override { noPayload_->Trigger(); }
    std::unique_ptr<disposable::IDisposable> RegisterVideoDisplayDimensionsChangedHandler(
        const VideoDisplayDimensionsChangedEvent::InternalDelegateType& listener) override {
        return dimensions_->AddListener(listener, "");
    }
    void OnVideoDisplayDimensionsChanged(const pipeline::video::Dimensions& dimensions) override {
        dimensions_->Trigger(dimensions);
    }
    std::unique_ptr<disposable::IDisposable> RegisterNativeFrameNotificationHandler(
        const NativeFrameNotificationEvent::InternalDelegateType& listener) override {
        return nativeFrames_->AddListener(listener, "");
    }
    void OnNativeFrameNotification(const media::INativeFrameNotification& notification) override {
        nativeFrames_->Trigger(notification);
    }
    std::unique_ptr<disposable::IDisposable> RegisterEndOfMediaStreamTrackHandler(
        const EndOfMediaStreamTrackEvent::InternalDelegateType& listener) override {
        return endOfTrack_->AddListener(listener, "");
    }
    void OnEndOfStreamReceivedForTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                       const pipeline::control::ControlPayloadInfo& info) override {
        endOfTrack_->Trigger(track, info);
    }
    uint64_t GetNativeFrameListenerCount() const override { return nativeFrames_->GetListenerCount(); }

    uint64_t GetLastFrameListenerCount() const { return lastFrameReceived_->GetListenerCount(); }
    uint64_t GetDimensionsListenerCount() const { return dimensions_->GetListenerCount(); }

    std::atomic<int> lastFrameRequests{0};

private:
    template <typename Event>
    static std::shared_ptr<Event> Make() {
        return std::make_shared<Event>(std::make_shared<const disposable::DisposableFactory>());
    }

    const std::shared_ptr<LastFrameCapturedOrRenderedRequestedEvent> lastFrameRequested_ =
        Make<LastFrameCapturedOrRenderedRequestedEvent>();
    const std::shared_ptr<LastFrameCapturedOrRenderedReceivedEvent> lastFrameReceived_ =
        Make<LastFrameCapturedOrRenderedReceivedEvent>();
    const std::shared_ptr<FirstPayloadReceivedEvent> firstPayload_ = Make<FirstPayloadReceivedEvent>();
    const std::shared_ptr<NoPayloadReceivedEvent> noPayload_ = Make<NoPayloadReceivedEvent>();
    const std::shared_ptr<VideoDisplayDimensionsChangedEvent> dimensions_ = Make<VideoDisplayDimensionsChangedEvent>();
    const std::shared_ptr<NativeFrameNotificationEvent> nativeFrames_ = Make<NativeFrameNotificationEvent>();
    const std::shared_ptr<EndOfMediaStreamTrackEvent> endOfTrack_ = Make<EndOfMediaStreamTrackEvent>();
};

// One frame's notification: it drops when asked and counts it.
class CountingNativeFrameNotification : public media::INativeFrameNotification {
public:
    explicit CountingNativeFrameNotification(uint64_t identifier) : identifier_(identifier) {}

    pipeline::MediaType GetMediaType() const override { return pipeline::MediaType::kVideo; }
    uint64_t GetIdentifier() const override { return identifier_; }
    void Read(const std::function<void(const media::NativeFrameHolder&)>&,
              const boost::optional<pipeline::MediaProtocol>&) const override {}
    void Write(const media::NativeFrameHolder&) const override {}
    void Drop() const override { ++drops; }

    mutable int drops = 0;

private:
    const uint64_t identifier_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
