// Delivering one native frame to the application's frame-ready callback through the observer manager's
// registration, with allocations per frame, against a listener that calls the same callback directly.
#include "Api/Kovra/MediaStreamTrack.h"
#include "Api/Kovra/PayloadPipelineObserverManager.h"
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"

#include "Media/IPayloadPipelineObserver.h"
#include "Sdk/Media/INativeFrameNotification.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandler.h"
#include "Webrtc/IMediaStreamTrack.h"

#include "Support/AllocationCounter.h"

#include <boost/uuid/uuid.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using tavrin::disposable::IDisposable;

// The native-frame event of one pipeline; the other events are not raised here.
class Observer : public tavrin::media::IPayloadPipelineObserver {
public:
    void RequestLastFrameCapturedOrRendered() override {}
    // The handler is dropped and a null handle returned, as in the other registrations here except
    // the native-frame one, so a caller must accept a null handle and gets no calls.
    std::unique_ptr<IDisposable> RegisterLastFrameCapturedOrRenderedRequestedHandler(
        const LastFrameCapturedOrRenderedRequestedEvent::InternalDelegateType&) override {
        return nullptr;
    }
    void OnLastFrameCapturedOrRendered(const std::shared_ptr<const tavrin::pipeline::Payload>&) override {}
    std::unique_ptr<IDisposable> RegisterLastFrameCapturedOrRenderedReceivedHandler(
        const LastFrameCapturedOrRenderedReceivedEvent::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<IDisposable> RegisterFirstPayloadReceivedHandler(
        const FirstPayloadReceivedEvent::InternalDelegateType&) override {
        return nullptr;
    }
    void OnFirstPayloadReceived() override {}
    std::unique_ptr<IDisposable> RegisterNoPayloadReceivedHandler(
        const NoPayloadReceivedEvent::InternalDelegateType&) override {
        return nullptr;
    }
    void OnNoPayloadReceived() override {}
    std::unique_ptr<IDisposable> RegisterVideoDisplayDimensionsChangedHandler(
        const VideoDisplayDimensionsChangedEvent::InternalDelegateType&) override {
        return nullptr;
    }
    void OnVideoDisplayDimensionsChanged(const tavrin::pipeline::video::Dimensions&) override {}
    // Adds the listener to the same event that OnNativeFrameNotification triggers, so a frame
    // raised on this observer reaches whoever registered here. The handle from AddListener goes to
    // the caller, who owns it.
    std::unique_ptr<IDisposable> RegisterNativeFrameNotificationHandler(
        const NativeFrameNotificationEvent::InternalDelegateType& listener) override {
        return frames_->AddListener(listener, "");
    }
    void OnNativeFrameNotification(const tavrin::media::INativeFrameNotification& notification) override {
        frames_->Trigger(notification);
    }
    std::unique_ptr<IDisposable> RegisterEndOfMediaStreamTrackHandler(
        const EndOfMediaStreamTrackEvent::InternalDelegateType&) override {
        return nullptr;
    }
    void OnEndOfStreamReceivedForTrack(const std::shared_ptr<tavrin::webrtc::IMediaStreamTrack>&,
                                       const tavrin::pipeline::control::ControlPayloadInfo&) override {}
    // Asks the event itself, so the number cannot drift from the listeners that a trigger would
    // reach.
    uint64_t GetNativeFrameListenerCount() const override { return frames_->GetListenerCount(); }

private:
    // Shared by registration, triggering and the listener count. It is created with the observer,
    // so each benchmark starts without listeners left by another.
    const std::shared_ptr<NativeFrameNotificationEvent> frames_ =
        std::make_shared<NativeFrameNotificationEvent>(std::make_shared<const tavrin::disposable::DisposableFactory>());
};

// Has no state and does nothing in its methods, so one instance can be delivered in each iteration
// and the time measured is that of the delivery alone.
class Notification : public tavrin::media::INativeFrameNotification {
public:
    tavrin::pipeline::MediaType GetMediaType() const override { return tavrin::pipeline::MediaType::kVideo; }
    uint64_t GetIdentifier() const override { return 1; }
    // The reader is never called, so a listener that waits for frame data from it would get none.
    void Read(const std::function<void(const tavrin::media::NativeFrameHolder&)>&,
              const boost::optional<tavrin::pipeline::MediaProtocol>&) const override {}
    void Write(const tavrin::media::NativeFrameHolder&) const override {}
    void Drop() const override {}
};

class Track : public tavrin::webrtc::IMediaStreamTrack {
public:
    tavrin::protocol::sdp::SdpMediaValueType GetKind() const override {
        return tavrin::protocol::sdp::SdpMediaValueType::kVideo;
    }
    // Sets the first byte to 7 and the other fifteen to zero: a fixed id that is not the nil one.
    boost::uuids::uuid GetId() const override { return boost::uuids::uuid{{7}}; }
    const boost::optional<std::string>& GetLabel() const override { return label_; }
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    bool IsMuted() const override { return false; }
    std::unique_ptr<IDisposable> RegisterOnMuteHandler(const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<IDisposable> RegisterOnUnMuteHandler(const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    tavrin::webrtc::MediaStreamTrackReadyState GetReadyState() const override {
        return tavrin::webrtc::MediaStreamTrackReadyState::kLive;
    }
    std::unique_ptr<IDisposable> RegisterOnStartedHandler(const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<IDisposable> RegisterOnEndedHandler(const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::shared_ptr<tavrin::webrtc::IMediaStreamTrack> Clone() const override { return nullptr; }
    void Stop() override {}
    std::shared_ptr<tavrin::webrtc::IStream> GetIStream() const override { return nullptr; }
    void Print(std::ostream* stream) const override { *stream << "Track"; }

private:
    // Stays empty. It is a member because GetLabel returns a reference, which must still be valid
    // after the call.
    const boost::optional<std::string> label_;
};

// Takes the count by reference because the callback raises it during the loop; a copy would still
// hold the value from before the first frame.
void TimeFrames(benchmark::State& state, Observer& observer, const uint64_t& delivered) {
    const Notification notification;
    // Read after the caller has registered its listener and the notification exists, so neither
    // adds to the allocations per frame.
    const uint64_t allocationsBefore = tavrin::bench::AllocationCount();
    for (auto _ : state) {
        observer.OnNativeFrameNotification(notification);
    }
    // Converted to double so that the ratios keep their fraction: 500 allocations over 1,000
    // frames give 0.5, where integer division would give 0.
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] =
        static_cast<double>(tavrin::bench::AllocationCount() - allocationsBefore) / iterations;
    // Checks that the path under test is really connected: 1 means one callback per frame, and 0
    // would mean that the timing covers frames nobody received.
    state.counters["delivered/frame"] = static_cast<double>(delivered) / iterations;
    state.SetItemsProcessed(state.iterations());
}

// Sets the callback through the manager but raises frames on the observer directly, so the timed
// path runs from the observer's event through the manager's registration to the callback.
void FrameReadyThroughTheObserverManager(benchmark::State& state) {
    const auto track = std::make_shared<Track>();
    const auto observer = std::make_shared<Observer>();
    // The builder gets the same track object that is wrapped for the callback below, so the
    // manager can relate the two and find this observer.
    const auto manager = tavrin::sdk::api::kovra::PayloadPipelineObserverManagerBuilderFactory()
                             .CreateBuilder()
                             .AddTrackAndObserver(track, observer)
                             .Build();
    // The callback keeps a reference to this local, so no frame may be raised once the function
    // has returned. TimeFrames raises its last one before that.
    uint64_t delivered = 0;
    // The callback takes the API's FrameNotification while the observer raises an
    // INativeFrameNotification, so the step from one to the other is part of the measured cost.
    manager->SetFrameReadyCallbackForTrack(
        std::make_shared<tavrin::sdk::api::kovra::MediaStreamTrack>(
            track, std::make_shared<const tavrin::disposable::DisposableFactory>(), nullptr),
        [&delivered](const tavrin::kovra::FrameNotification&) { ++delivered; });
    TimeFrames(state, *observer, delivered);
}

// The reference measurement: the same event and the same counting, with no manager in between.
void FrameReadyThroughABareListener(benchmark::State& state) {
    const auto observer = std::make_shared<Observer>();
    uint64_t delivered = 0;
    // Kept as a std::function and copied into the listener, so the call still goes through a
    // type-erased callback instead of being a plain increment in the listener.
    const std::function<void(const tavrin::media::INativeFrameNotification&)> callback =
        [&delivered](const tavrin::media::INativeFrameNotification&) { ++delivered; };
    // The handle is held in a local so that it lives until the timing is over.
    const auto registration = observer->RegisterNativeFrameNotificationHandler(
        [callback](const tavrin::media::INativeFrameNotification& frame) {
            callback(frame);
            return true;
        });
    TimeFrames(state, *observer, delivered);
}

// Both report the same counters, so the manager's share is the difference: 3 allocations per frame
// here against 1 below would mean that it adds 2.
BENCHMARK(FrameReadyThroughTheObserverManager);
BENCHMARK(FrameReadyThroughABareListener);

}  // namespace
