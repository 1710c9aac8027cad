/*
 * Hands pipeline events to listeners through one queue, so that queued callbacks run one at a time
 * and in order, whichever threads raise them. There is no dedicated thread: a caller that finds
 * nobody delivering drains the queue on its own stack, while others leave their task and go on.
 * What a listener raises from inside a callback runs at once, nested. Registrations for queued
 * events take the same path, which lets a late listener be told the current data state without
 * missing or reordering a change. Last-frame requests and native frame notifications bypass the
 * queue and trigger on the caller's thread.
 */
#include "Media/PayloadPipelineObserver.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <exception>
#include <utility>

namespace tavrin {
namespace media {

namespace {

// Built on first use and shared by all observers; a function-local static is initialised once even
// when threads race to it.
const std::shared_ptr<logging::Logger>& ObserverLogger() {
    static const auto logger = std::make_shared<logging::Logger>("PayloadPipelineObserver", boost::none, false);
    return logger;
}

// A listener's failure is logged, not thrown at whoever raised the event.
void RunLogged(const char* event, const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& failure) {
        TAVRIN_LOG(ObserverLogger(), Warn) << "A listener of [" << event << "] failed: " << failure.what();
    }
}

}  // namespace

PayloadPipelineObserver::PayloadPipelineObserver(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
    : nativeFrameNotificationEvent_(eventHandlerFactory->CreateEventHandler<NativeFrameNotificationEvent>()),
      lastFrameReceivedEvent_(eventHandlerFactory->CreateEventHandler<LastFrameCapturedOrRenderedReceivedEvent>()),
      lastFrameRequestedEvent_(eventHandlerFactory->CreateEventHandler<LastFrameCapturedOrRenderedRequestedEvent>()),
      firstPayloadReceivedEvent_(eventHandlerFactory->CreateEventHandler<FirstPayloadReceivedEvent>()),
      noPayloadReceivedEvent_(eventHandlerFactory->CreateEventHandler<NoPayloadReceivedEvent>()),
      videoDisplayDimensionsChangedEvent_(
          eventHandlerFactory->CreateEventHandler<VideoDisplayDimensionsChangedEvent>()),
      endOfMediaStreamTrackEvent_(eventHandlerFactory->CreateEventHandler<EndOfMediaStreamTrackEvent>()) {}

// Called with the lock held and nobody delivering; returns with it held and the queue empty.
// Because delivering_ falls under the same lock that saw the queue empty, a task pushed later
// finds it false and its caller drains.
void PayloadPipelineObserver::Drain(std::unique_lock<std::mutex>* lock) {
    delivering_ = true;
    deliverer_ = std::this_thread::get_id();
    while (!tasks_.empty()) {
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        // Listeners run unlocked, so other threads can queue meanwhile and a listener can call
        // back into the observer without locking mutex_ twice.
        lock->unlock();
        task();
        // Destroys the captures while unlocked, since releasing a payload or listener may run code
        // that comes back here.
        task = nullptr;
        lock->lock();
        // Wakes the threads waiting in Register; each checks its own done flag, so a wake-up for
        // another's task does no harm.
        taskDone_.notify_all();
    }
    delivering_ = false;
    deliverer_ = std::thread::id();
}

void PayloadPipelineObserver::Deliver(const char* event, Task task) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (IsDeliveringThread()) {
        // Raised by a listener: at once, ahead of what waits.
        lock.unlock();
        RunLogged(event, task);
        return;
    }
    // The limit applies to these events only. Registrations and the data state are queued
    // regardless, as a caller waits for the former and the latter must not be lost.
    if (tasks_.size() >= kQueueCapacity) {
        lock.unlock();
        TAVRIN_LOG(ObserverLogger(), Warn)
            << "Observer queue full (" << kQueueCapacity << " events), dropping [" << event << "]";
        return;
    }
    // Only the pointer to the name is kept, so the name must outlive the queue; callers pass
    // __func__, which has static storage.
    tasks_.push_back([event, task = std::move(task)] { RunLogged(event, task); });
    if (!delivering_) {
        Drain(&lock);
    }
}

// Runs only on the delivering thread, which is why payloadReceived_ needs no lock. It is set
// before the trigger, so a registration made by one of the listeners replays the new state.
void PayloadPipelineObserver::SetDataStateAndTrigger(bool payloadReceived) {
    payloadReceived_ = payloadReceived;
    if (payloadReceived) {
        RunLogged("OnFirstPayloadReceived", [this] { firstPayloadReceivedEvent_->Trigger(); });
    } else {
        RunLogged("OnNoPayloadReceived", [this] { noPayloadReceivedEvent_->Trigger(); });
    }
}

void PayloadPipelineObserver::DeliverDataState(bool payloadReceived) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pendingDataState_) {
        // One is waiting: it tells the latest state when its turn comes.
        pendingDataState_ = payloadReceived;
        return;
    }
    if (IsDeliveringThread()) {
        lock.unlock();
        SetDataStateAndTrigger(payloadReceived);
        return;
    }
    // Never dropped, even beyond the queue's capacity: there is at most one.
    pendingDataState_ = payloadReceived;
    tasks_.push_back([this] {
        bool latest = false;
        {
            // The value is read when the turn comes, not when queued: false followed by true
            // before that gives one callback, with true. Resetting it before the trigger lets a
            // change that arrives during the callbacks queue a task of its own.
            std::lock_guard<std::mutex> pending(mutex_);
            latest = *pendingDataState_;
            pendingDataState_.reset();
        }
        SetDataStateAndTrigger(latest);
    });
    if (!delivering_) {
        Drain(&lock);
    }
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::Register(
    const std::function<std::unique_ptr<disposable::IDisposable>()>& add) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waiting here would block the thread that has to run the task, so a listener's registration
    // is made directly.
    if (IsDeliveringThread()) {
        lock.unlock();
        return add();
    }
    std::unique_ptr<disposable::IDisposable> registration;
    std::exception_ptr failure;
    bool done = false;
    // Capturing by reference works because this call does not return before the task has run,
    // either in its own Drain or after the wait below.
    tasks_.push_back([&] {
        try {
            registration = add();
        } catch (...) {
            // Carried back to the registering thread and rethrown there, so a failing add reaches
            // its caller and not the deliverer.
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> finished(mutex_);
        done = true;
    });
    if (!delivering_) {
        Drain(&lock);
    } else {
        taskDone_.wait(lock, [&done] { return done; });
    }
    lock.unlock();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return registration;
}

void PayloadPipelineObserver::RequestLastFrameCapturedOrRendered() {
    lastFrameRequestedEvent_->Trigger();
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterLastFrameCapturedOrRenderedRequestedHandler(
    const LastFrameCapturedOrRenderedRequestedEvent::InternalDelegateType& listener) {
    return lastFrameRequestedEvent_->AddListener(listener, "");
}

void PayloadPipelineObserver::OnLastFrameCapturedOrRendered(const std::shared_ptr<const pipeline::Payload>& payload) {
    Deliver(__func__, [this, payload] { lastFrameReceivedEvent_->Trigger(payload); });
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterLastFrameCapturedOrRenderedReceivedHandler(
    const LastFrameCapturedOrRenderedReceivedEvent::InternalDelegateType& listener) {
    return Register([&] { return lastFrameReceivedEvent_->AddListener(listener, ""); });
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterFirstPayloadReceivedHandler(
    const FirstPayloadReceivedEvent::InternalDelegateType& listener) {
    return Register([&] {
        // Replay and registration form one task, so no queued state change can fall between them.
        // If the listener throws here it is not added.
        if (payloadReceived_ == true) {
            listener();
        }
        return firstPayloadReceivedEvent_->AddListener(listener, "");
    });
}

void PayloadPipelineObserver::OnFirstPayloadReceived() {
    DeliverDataState(true);
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterNoPayloadReceivedHandler(
    const NoPayloadReceivedEvent::InternalDelegateType& listener) {
    return Register([&] {
        if (payloadReceived_ == false) {
            listener();
        }
        return noPayloadReceivedEvent_->AddListener(listener, "");
    });
}

void PayloadPipelineObserver::OnNoPayloadReceived() {
    DeliverDataState(false);
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterVideoDisplayDimensionsChangedHandler(
    const VideoDisplayDimensionsChangedEvent::InternalDelegateType& listener) {
    return Register([&] { return videoDisplayDimensionsChangedEvent_->AddListener(listener, ""); });
}

void PayloadPipelineObserver::OnVideoDisplayDimensionsChanged(const pipeline::video::Dimensions& dimensions) {
    Deliver(__func__, [this, dimensions] { videoDisplayDimensionsChangedEvent_->Trigger(dimensions); });
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterNativeFrameNotificationHandler(
    const NativeFrameNotificationEvent::InternalDelegateType& listener) {
    return nativeFrameNotificationEvent_->AddListener(listener, "");
}

void PayloadPipelineObserver::OnNativeFrameNotification(const INativeFrameNotification& notification) {
    nativeFrameNotificationEvent_->Trigger(notification);
}

std::unique_ptr<disposable::IDisposable> PayloadPipelineObserver::RegisterEndOfMediaStreamTrackHandler(
    const EndOfMediaStreamTrackEvent::InternalDelegateType& listener) {
    return Register([&] { return endOfMediaStreamTrackEvent_->AddListener(listener, ""); });
}

void PayloadPipelineObserver::OnEndOfStreamReceivedForTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                                            const pipeline::control::ControlPayloadInfo& info) {
    Deliver(__func__, [this, track, info] { endOfMediaStreamTrackEvent_->Trigger(track, info); });
}

uint64_t PayloadPipelineObserver::GetNativeFrameListenerCount() const {
    return nativeFrameNotificationEvent_->GetListenerCount();
}

}  // namespace media
}  // namespace tavrin
