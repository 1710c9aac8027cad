#pragma once

#include "Media/IPayloadPipelineObserver.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {

// The observer of one pipeline. Registrations and the pipeline events (first payload, no payload,
// dimensions, end of track, last frame) run one at a time, in the order they come: a raiser that
// finds none running delivers its event before it returns; one that finds another thread delivering
// leaves its event in a queue of 20 that the delivering thread works off, and returns at once. A full
// queue drops an event with a warning, except the data state: first-payload and no-payload events
// waiting in the queue merge into one that carries the latest state, so the last state is always
// told. A registration is in force when it returns, and a registrant of a data-state event learns the
// current state exactly once: at registration when it has been reached, else at the next event. A
// failing listener of a pipeline event is logged, never thrown at the raiser. The native frame
// notification and the last-frame request run on the raising thread, inside its work, outside that
// order; their listeners' failures do reach the raiser.
class PayloadPipelineObserver final : public IPayloadPipelineObserver,
                                      public std::enable_shared_from_this<PayloadPipelineObserver> {
public:
    explicit PayloadPipelineObserver(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory);

    void RequestLastFrameCapturedOrRendered() override;
    std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedRequestedHandler(
        const LastFrameCapturedOrRenderedRequestedEvent::InternalDelegateType& listener) override;
    void OnLastFrameCapturedOrRendered(const std::shared_ptr<const pipeline::Payload>& payload) override;
    std::unique_ptr<disposable::IDisposable> RegisterLastFrameCapturedOrRenderedReceivedHandler(
        const LastFrameCapturedOrRenderedReceivedEvent::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterFirstPayloadReceivedHandler(
        const FirstPayloadReceivedEvent::InternalDelegateType& listener) override;
    void OnFirstPayloadReceived() override;
    std::unique_ptr<disposable::IDisposable> RegisterNoPayloadReceivedHandler(
        const NoPayloadReceivedEvent::InternalDelegateType& listener) override;
    void OnNoPayloadReceived() override;
    std::unique_ptr<disposable::IDisposable> RegisterVideoDisplayDimensionsChangedHandler(
        const VideoDisplayDimensionsChangedEvent::InternalDelegateType& listener) override;
    void OnVideoDisplayDimensionsChanged(const pipeline::video::Dimensions& dimensions) override;
    std::unique_ptr<disposable::IDisposable> RegisterNativeFrameNotificationHandler(
        const NativeFrameNotificationEvent::InternalDelegateType& listener) override;
    void OnNativeFrameNotification(const INativeFrameNotification& notification) override;
    std::unique_ptr<disposable::IDisposable> RegisterEndOfMediaStreamTrackHandler(
        const EndOfMediaStreamTrackEvent::InternalDelegateType& listener) override;
    void OnEndOfStreamReceivedForTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                       const pipeline::control::ControlPayloadInfo& info) override;
    uint64_t GetNativeFrameListenerCount() const override;

    static constexpr size_t kQueueCapacity = 20;

private:
    using Task = std::function<void()>;

    // Runs the event now when nobody delivers or when called from a listener, else queues it.
    void Deliver(const char* event, Task task);
    // Records the latest data state and delivers it in the place of the first one still waiting.
    void DeliverDataState(bool payloadReceived);
    // Runs the registration in order and hands back its result; waits while another thread delivers.
    std::unique_ptr<disposable::IDisposable> Register(
        const std::function<std::unique_ptr<disposable::IDisposable>()>& add);
    // Works off the queue on this thread; the lock is held between tasks only.
    void Drain(std::unique_lock<std::mutex>* lock);
    bool IsDeliveringThread() const { return delivering_ && deliverer_ == std::this_thread::get_id(); }
    void SetDataStateAndTrigger(bool payloadReceived);

    const std::shared_ptr<NativeFrameNotificationEvent> nativeFrameNotificationEvent_;
    const std::shared_ptr<LastFrameCapturedOrRenderedReceivedEvent> lastFrameReceivedEvent_;
    const std::shared_ptr<LastFrameCapturedOrRenderedRequestedEvent> lastFrameRequestedEvent_;
    const std::shared_ptr<FirstPayloadReceivedEvent> firstPayloadReceivedEvent_;
    const std::shared_ptr<NoPayloadReceivedEvent> noPayloadReceivedEvent_;
    const std::shared_ptr<VideoDisplayDimensionsChangedEvent> videoDisplayDimensionsChangedEvent_;
    const std::shared_ptr<EndOfMediaStreamTrackEvent> endOfMediaStreamTrackEvent_;

    std::mutex mutex_;
    std::condition_variable taskDone_;
    std::deque<Task> tasks_;
    bool delivering_ = false;
    std::thread::id deliverer_;
    // The data state waiting in the queue, when one does.
    std::optional<bool> pendingDataState_;
    // Read and written by the running task only.
    std::optional<bool> payloadReceived_;
};

}  // namespace media
}  // namespace tavrin
