/*
 * Carries events from the application event source to the SDK's listeners and observables. The
 * constructor builds the events, reads the starting state through the main-thread dispatcher and
 * derives the yes/no observables from pairs of events; Initialize then hooks the object up to the
 * source and to the network status. After that a posted event reaches one of the On...Notification
 * methods, which triggers an event or pushes a value into a subject. Work handed to the dispatcher
 * can outlive the wait for it, so it captures shared pointers and never the notifier itself.
 */
#include "OS/Event/Linux/ApplicationStatusChangeNotifier.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Threading/IDispatcher.h"
#include "OS/Event/Linux/ApplicationEventSource.h"
#include "OS/Event/Linux/ApplicationStatusChangeNotifierNotificationHandler.h"
#include "OS/Event/Linux/NetworkConnectionStatus.h"

#include <future>

namespace tavrin {
namespace os {
namespace event {
namespace linux {

namespace {

constexpr int kInterruptionBegan = 1;
constexpr int kInterruptionEnded = 0;

// Platform orientation numbers; the two landscape values are crossed over.
boost::optional<Orientation> MapOrientation(int platformOrientation, bool deviceTable) {
    // Number 3 gives LandscapeRight and 4 gives LandscapeLeft in both tables; 0, the source's
    // starting value, falls to the default and gives none.
    switch (platformOrientation) {
        case 1:
            return Orientation::Portrait;
        case 2:
            return Orientation::PortraitUpsideDown;
        case 3:
            return Orientation::LandscapeRight;
        case 4:
            return Orientation::LandscapeLeft;
        case 5:
            // Lying flat has meaning for the device only. With deviceTable false, 5 and 6 give
            // none, so the UI orientation keeps its last value.
            return deviceTable ? boost::optional<Orientation>(Orientation::FaceUp) : boost::none;
        case 6:
            return deviceTable ? boost::optional<Orientation>(Orientation::FaceDown) : boost::none;
        default:
            return boost::none;
    }
}

// Runs the work through the main-thread dispatcher and waits for it, but not for ever: a main thread
// that is not pumping its queue must not hang the caller. False when the wait timed out.
bool RunOnMainThreadAndWait(threading::IDispatcher& dispatcher, std::function<void()> work, const char* description,
                            std::chrono::milliseconds limit) {
    // Shared with the queued work, since that work may run after this function has timed out and
    // returned; a promise on the stack would be gone by then.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    dispatcher.Dispatch(
        [work = std::move(work), done] {
            work();
            done->set_value();
        },
        description);
    // A timeout does not cancel anything: the work stays with the dispatcher and may still run
    // later, so callers must pass work that is harmless when late.
    return finished.wait_for(limit) == std::future_status::ready;
}

}  // namespace

// Can block for up to mainThreadWaitLimit while it reads the application state. The initializer
// list already uses networkConnectionStatus_ to seed networkTypeSubject_, so the first must stay
// declared before the second. The binary observables are made in the body because they need both
// the finished event handlers and the state.
ApplicationStatusChangeNotifier::ApplicationStatusChangeNotifier(
    const std::shared_ptr<threading::IDispatcher>& dispatcher,
    const std::shared_ptr<const tavrin::event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<ApplicationEventSource>& source,
    const std::shared_ptr<INetworkReachability>& reachability, std::chrono::milliseconds mainThreadWaitLimit)
    : dispatcher_(dispatcher),
      mainThreadWaitLimit_(mainThreadWaitLimit),
      logger_(logger),
      source_(source),
      observableFactory_(observableFactory),
      networkConnectionStatus_(
          NetworkConnectionStatus::CreateNetworkConnectionStatus(eventHandlerFactory, logger, reachability)),
      deviceOrientationSubject_(
          observableFactory->CreateBehaviorSubject<Orientation, std::exception>(Orientation::Unknown)),
      uiOrientationSubject_(
          observableFactory->CreateBehaviorSubject<Orientation, std::exception>(Orientation::Unknown)),
      networkTypeSubject_(observableFactory->CreateBehaviorSubject<network::NetworkConnectionType, std::exception>(
          networkConnectionStatus_->GetType())),
      didEnterBackground_(eventHandlerFactory->CreateEventHandler<tavrin::event::EventHandler<>>()),
      willEnterForeground_(eventHandlerFactory->CreateEventHandler<tavrin::event::EventHandler<>>()),
      willResignActive_(eventHandlerFactory->CreateEventHandler<tavrin::event::EventHandler<>>()),
      didBecomeActive_(eventHandlerFactory->CreateEventHandler<tavrin::event::EventHandler<>>()),
      willTerminate_(eventHandlerFactory->CreateEventHandler<tavrin::event::EventHandler<>>()),
      didBeginAudioInterruption_(eventHandlerFactory->CreateEventHandler<tavrin::event::EventHandler<>>()),
      didEndAudioInterruption_(eventHandlerFactory->CreateEventHandler<tavrin::event::EventHandler<>>()) {
    // One reading seeds both observables, so they start out consistent: background (2) gives
    // backgrounded true and active false, active (0) gives the reverse, and inactive (1) gives
    // false for both.
    const int state = ReadApplicationStateOnMainThread(__PRETTY_FUNCTION__);
    isBackgrounded_ =
        CreateBinaryObservable(didEnterBackground_, willEnterForeground_, state == ApplicationEventSource::kBackground);
    isActive_ = CreateBinaryObservable(didBecomeActive_, willResignActive_, state == ApplicationEventSource::kActive);
    // The source keeps no record of a running interruption, so there is no starting value to give
    // here.
    audioInterruptionInProgress_ =
        CreateBinaryObservable(didBeginAudioInterruption_, didEndAudioInterruption_, boost::none);
}

ApplicationStatusChangeNotifier::~ApplicationStatusChangeNotifier() {
    // The observer exists only once Initialize has run, so a notifier that was never initialized
    // does not lower a notification count it never raised.
    if (platformObserver_) {
        source_->RemoveObserver(platformObserver_.get());
        source_->EndGeneratingDeviceOrientationNotifications();
    }
    networkTypeRegistration_.reset();
}

// Returns the state as seen on the main thread, or as seen on the calling thread when the main
// thread does not answer in time.
int ApplicationStatusChangeNotifier::ReadApplicationStateOnMainThread(const char* description) {
    // Held by shared pointer so that a late run of the work writes into live memory after this
    // method has returned. The starting value is not returned on a timeout, as that path reads the
    // source afresh.
    auto state = std::make_shared<std::atomic<int>>(ApplicationEventSource::kActive);
    const auto source = source_;
    if (!RunOnMainThreadAndWait(
            *dispatcher_, [state, source] { *state = source->GetApplicationState(); }, description,
            mainThreadWaitLimit_)) {
        TAVRIN_LOG(logger_, Warn) << "The main thread did not answer within [" << mainThreadWaitLimit_.count()
                                  << "ms]; reading the application state on this thread";
        // Possible from this thread because the source keeps the state in an atomic.
        return source_->GetApplicationState();
    }
    return state->load();
}

// Builds an observable that follows two opposite events: onTrue stands for true and onFalse for
// false. The adapter gets functions that add its listener to each event, and these hold the events
// by shared pointer, so the observable does not depend on the notifier's lifetime.
IApplicationStatusChangeNotifier::ObservablePointer<bool> ApplicationStatusChangeNotifier::CreateBinaryObservable(
    const EventHandlerPointer& onTrue, const EventHandlerPointer& onFalse, const boost::optional<bool>& initial) const {
    return observableFactory_->CreateBinaryEventHandlerAdapter<std::exception>(
        [onTrue](const ListenerType& listener) { return onTrue->AddListener(listener, std::string()); },
        [onFalse](const ListenerType& listener) { return onFalse->AddListener(listener, std::string()); }, initial);
}

// Must run after a shared_ptr owns the object, since shared_from_this is used below; that is why
// the constructor does not do this work. Call it once: each call raises the orientation
// notification count, while the destructor lowers it by one.
void ApplicationStatusChangeNotifier::Initialize() {
    const auto source = source_;
    // The work captures the source and not this, because after a timeout it may run when the
    // notifier is already gone. A timeout is only logged, and the rest of the set-up goes on.
    if (!RunOnMainThreadAndWait(
            *dispatcher_, [source] { source->BeginGeneratingDeviceOrientationNotifications(); }, __PRETTY_FUNCTION__,
            mainThreadWaitLimit_)) {
        TAVRIN_LOG(logger_, Warn) << "The main thread did not answer within [" << mainThreadWaitLimit_.count()
                                  << "ms]; orientation notifications start when it does";
    }
    // The handler gets a weak pointer because the notifier owns the handler; a strong one would
    // form a cycle and the destructor would never run.
    platformObserver_ = std::make_shared<ApplicationStatusChangeNotifierNotificationHandler>(
        std::weak_ptr<ApplicationStatusChangeNotifier>(shared_from_this()));
    // The source keeps only a weak reference, so platformObserver_ is what keeps this registration
    // working.
    source_->AddObserver(platformObserver_);
    TAVRIN_LOG(logger_, Info) << "Current network connection type is [" << networkConnectionStatus_->GetType() << "]";
    // The listener also holds the notifier weakly. It locks it for the length of one call, and
    // returns false without publishing once the notifier is gone.
    networkTypeRegistration_ = networkConnectionStatus_->GetTypeChangedEventHandler()->AddListener(
        [weak = std::weak_ptr<ApplicationStatusChangeNotifier>(shared_from_this())](
            network::NetworkConnectionType const& type) {
            auto self = weak.lock();
            if (!self) {
                return false;
            }
            self->OnNetworkConnectionTypeChanged(type);
            return true;
        },
        std::string());
}

std::unique_ptr<disposable::IDisposable> ApplicationStatusChangeNotifier::RegisterDidEnterBackgroundNotificationHandler(
    const ListenerType& listener) const {
    return didEnterBackground_->AddListener(listener, std::string());
}

std::unique_ptr<disposable::IDisposable>
ApplicationStatusChangeNotifier::RegisterWillEnterForegroundNotificationHandler(const ListenerType& listener) const {
    return willEnterForeground_->AddListener(listener, std::string());
}

IApplicationStatusChangeNotifier::ObservablePointer<bool>
ApplicationStatusChangeNotifier::GetObservableIsBackgroundedStatus() const {
    // Every caller gets the same observable, made once in the constructor, and not a new one per
    // call.
    return isBackgrounded_;
}

std::unique_ptr<disposable::IDisposable> ApplicationStatusChangeNotifier::RegisterWillResignActiveNotificationHandler(
    const ListenerType& listener) const {
    return willResignActive_->AddListener(listener, std::string());
}

std::unique_ptr<disposable::IDisposable> ApplicationStatusChangeNotifier::RegisterDidBecomeActiveNotificationHandler(
    const ListenerType& listener) const {
    return didBecomeActive_->AddListener(listener, std::string());
}

IApplicationStatusChangeNotifier::ObservablePointer<bool> ApplicationStatusChangeNotifier::GetObservableIsActiveStatus()
    const {
    return isActive_;
}

std::unique_ptr<disposable::IDisposable> ApplicationStatusChangeNotifier::RegisterWillTerminateNotificationHandler(
    const ListenerType& listener) const {
    return willTerminate_->AddListener(listener, std::string());
}

IApplicationStatusChangeNotifier::ObservablePointer<Orientation>
ApplicationStatusChangeNotifier::GetObservableDeviceOrientation() const {
    return deviceOrientationSubject_;
}

IApplicationStatusChangeNotifier::ObservablePointer<Orientation>
ApplicationStatusChangeNotifier::GetObservableUiOrientation() const {
    return uiOrientationSubject_;
}

std::unique_ptr<disposable::IDisposable>
ApplicationStatusChangeNotifier::RegisterDidBeginAudioInterruptionNotificationHandler(
    const ListenerType& listener) const {
    return didBeginAudioInterruption_->AddListener(listener, std::string());
}

std::unique_ptr<disposable::IDisposable>
ApplicationStatusChangeNotifier::RegisterDidEndAudioInterruptionNotificationHandler(
    const ListenerType& listener) const {
    return didEndAudioInterruption_->AddListener(listener, std::string());
}

IApplicationStatusChangeNotifier::ObservablePointer<bool>
ApplicationStatusChangeNotifier::GetObservableAudioInterruptionInProgress() const {
    return audioInterruptionInProgress_;
}

IApplicationStatusChangeNotifier::ObservablePointer<network::NetworkConnectionType>
ApplicationStatusChangeNotifier::GetObservableNetworkConnectionType() const {
    return networkTypeSubject_;
}

network::NetworkConnectionType ApplicationStatusChangeNotifier::GetCurrentNetworkConnectionType() const {
    // Asks the connection status directly and not the subject, so the answer does not depend on
    // what has been published so far.
    return networkConnectionStatus_->GetType();
}

// Reached from the listener that Initialize adds; the subject hands the new type on to its
// subscribers.
void ApplicationStatusChangeNotifier::OnNetworkConnectionTypeChanged(network::NetworkConnectionType const& type) const {
    networkTypeSubject_->OnNext(type);
}

// Common path for both orientations; the caller picks the table, the remembered value and the
// subject. For example, a first device value of 3 replaces Unknown with LandscapeRight and is
// published, a second 3 is dropped as unchanged, and a 9 is logged and leaves the remembered value
// alone.
void ApplicationStatusChangeNotifier::ChangeOrientation(int platformOrientation, bool deviceTable,
                                                        std::atomic<Orientation>* last,
                                                        const OrientationSubject& subject, const char* ignoredText,
                                                        const char* changedText) {
    const auto orientation = MapOrientation(platformOrientation, deviceTable);
    if (!orientation) {
        TAVRIN_LOG(logger_, Info) << ignoredText << platformOrientation << "]";
        return;
    }
    // Storing and fetching the old value is one atomic step, so if two threads bring the same new
    // orientation only one of them sees a change and publishes it.
    const Orientation previous = last->exchange(*orientation);
    if (previous == *orientation) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << changedText << previous << "] to [" << *orientation << "]";
    subject->OnNext(*orientation);
}

// The event carries no value, so the number is read back from the source. If two posts follow each
// other quickly, both calls may see the later number, and the second is then dropped as unchanged.
void ApplicationStatusChangeNotifier::OnDidChangeDeviceOrientationNotification() {
    ChangeOrientation(source_->GetDeviceOrientation(), true, &lastDeviceOrientation_, deviceOrientationSubject_,
                      "Ignoring orientation OS device orientation change [", "Device orientation has changed from [");
}

// Uses the smaller table, in which 5 and 6 are ignored, and its own remembered value, so device
// and UI orientation never suppress each other.
void ApplicationStatusChangeNotifier::OnDidChangeUiOrientationNotification() {
    ChangeOrientation(source_->GetStatusBarOrientation(), false, &lastUiOrientation_, uiOrientationSubject_,
                      "Ignoring orientation OS UI orientation change [", "UI orientation has changed from [");
}

void ApplicationStatusChangeNotifier::OnDidEnterBackgroundNotification() {
    TAVRIN_LOG(logger_, Info) << "Entered background";
    // This one trigger serves both the directly registered listeners and isBackgrounded_, for
    // which it is the true side; willEnterForeground_ is the false side.
    didEnterBackground_->Trigger();
}

void ApplicationStatusChangeNotifier::OnWillEnterForegroundNotification() {
    TAVRIN_LOG(logger_, Info) << "Will enter foreground";
    willEnterForeground_->Trigger();
}

void ApplicationStatusChangeNotifier::OnWillResignActiveNotification() {
    TAVRIN_LOG(logger_, Info) << "Will resign active";
    // Also the false side of isActive_, whose true side is didBecomeActive_.
    willResignActive_->Trigger();
}

// The radio observer is removed before it is set up again, and the connection type is then worked
// out from flags read at this moment, so that listeners which ask for the type on activation do
// not get one from before the application was inactive.
void ApplicationStatusChangeNotifier::OnDidBecomeActiveNotification() {
    TAVRIN_LOG(logger_, Info) << "Did become active";
    // A change of network found here is published before the did-become-active listeners run.
    networkConnectionStatus_->RemoveRadioAccessTechnologyObserverIfSetup();
    networkConnectionStatus_->SetupRadioAccessTechnologyObserver();
    networkConnectionStatus_->UpdateType(networkConnectionStatus_->DetermineCurrentReachabilityFlags());
    didBecomeActive_->Trigger();
}

void ApplicationStatusChangeNotifier::OnWillTerminateNotification() {
    TAVRIN_LOG(logger_, Info) << "Will terminate";
    willTerminate_->Trigger();
}

// A missing type counts as 0, the end of an interruption. So none and 0 trigger the end event, 1
// triggers the begin event, and 2, for instance, is only logged.
void ApplicationStatusChangeNotifier::OnAudioInterruptionNotification(const boost::optional<int64_t>& type) {
    const int64_t interruption = type.value_or(kInterruptionEnded);
    if (interruption == kInterruptionBegan) {
        TAVRIN_LOG(logger_, Info) << "Audio session interruption began";
        didBeginAudioInterruption_->Trigger();
    } else if (interruption == kInterruptionEnded) {
        TAVRIN_LOG(logger_, Info) << "Audio session interruption ended";
        didEndAudioInterruption_->Trigger();
    } else {
        TAVRIN_LOG(logger_, Debug) << "Received ignored audio session interruption notification with reason ["
                                   << interruption << "]";
    }
}

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
