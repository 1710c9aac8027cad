/*
 * Declares the notifier that stands between the posted application events and the SDK's listeners.
 * Use goes in two steps: construct it into a shared_ptr, then call Initialize, before which no
 * events arrive. The Register methods attach listeners to single events, while the GetObservable
 * methods hand out longer-lived views of the same events, or subjects that carry a value. The
 * pointers set in the initializer list are const, and the remembered orientations are atomics
 * because events may be posted from different threads.
 */
#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/ISubject.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}
namespace logging {
class Logger;
}
namespace observable {
class ObservableFactory;
}
namespace threading {
class IDispatcher;
}

namespace os {
namespace event {
namespace linux {

class ApplicationEventSource;
class ApplicationStatusChangeNotifierNotificationHandler;
class INetworkReachability;
class NetworkConnectionStatus;

// Turns the application events of an ApplicationEventSource into the SDK's events and observables
// and republishes the network connection type. Everything runs on the thread that posts the event.
class ApplicationStatusChangeNotifier : public IApplicationStatusChangeNotifier,
                                        public std::enable_shared_from_this<ApplicationStatusChangeNotifier> {
public:
    // How long the notifier waits by default for the main thread to answer before it reads the
    // state itself.
    static constexpr std::chrono::milliseconds kMainThreadWaitLimit{5000};

    // The observables can be subscribed to as soon as this returns, but they do not follow the
    // source until Initialize is called.
    ApplicationStatusChangeNotifier(
        const std::shared_ptr<threading::IDispatcher>& dispatcher,
        const std::shared_ptr<const tavrin::event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<ApplicationEventSource>& source,
        const std::shared_ptr<INetworkReachability>& reachability,
        std::chrono::milliseconds mainThreadWaitLimit = kMainThreadWaitLimit);
    // Takes the observer off the source and gives back the orientation notification use, both only
    // if Initialize has run.
    ~ApplicationStatusChangeNotifier() override;

    // May wait for the main thread up to the limit, on top of the wait in the constructor: with
    // the default of 5000 ms and a main thread that never answers, the two together take about ten
    // seconds.
    void Initialize();

    std::unique_ptr<disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType& listener) const override;
    std::unique_ptr<disposable::IDisposable> RegisterWillEnterForegroundNotificationHandler(
        const ListenerType& listener) const override;
    ObservablePointer<bool> GetObservableIsBackgroundedStatus() const override;
    std::unique_ptr<disposable::IDisposable> RegisterWillResignActiveNotificationHandler(
        const ListenerType& listener) const override;
    std::unique_ptr<disposable::IDisposable> RegisterDidBecomeActiveNotificationHandler(
        const ListenerType& listener) const override;
    ObservablePointer<bool> GetObservableIsActiveStatus() const override;
    std::unique_ptr<disposable::IDisposable> RegisterWillTerminateNotificationHandler(
        const ListenerType& listener) const override;
    ObservablePointer<Orientation> GetObservableDeviceOrientation() const override;
    ObservablePointer<Orientation> GetObservableUiOrientation() const override;
    std::unique_ptr<disposable::IDisposable> RegisterDidBeginAudioInterruptionNotificationHandler(
        const ListenerType& listener) const override;
    std::unique_ptr<disposable::IDisposable> RegisterDidEndAudioInterruptionNotificationHandler(
        const ListenerType& listener) const override;
    ObservablePointer<bool> GetObservableAudioInterruptionInProgress() const override;
    ObservablePointer<network::NetworkConnectionType> GetObservableNetworkConnectionType() const override;
    network::NetworkConnectionType GetCurrentNetworkConnectionType() const override;

    // Const because it only pushes into the subject and changes no member of the notifier.
    void OnNetworkConnectionTypeChanged(network::NetworkConnectionType const& type) const;

    // The platform events, as the notification handler delivers them.
    void OnDidChangeDeviceOrientationNotification();
    // Works from the source's current status bar orientation, so calling it again without a new
    // post publishes nothing.
    void OnDidChangeUiOrientationNotification();
    void OnDidEnterBackgroundNotification();
    void OnWillEnterForegroundNotification();
    void OnWillResignActiveNotification();
    void OnDidBecomeActiveNotification();
    void OnWillTerminateNotification();
    // Type 1 begins an interruption; 0 or none ends it; other numbers trigger no event.
    void OnAudioInterruptionNotification(const boost::optional<int64_t>& type);

private:
    using EventHandlerPointer = std::shared_ptr<tavrin::event::EventHandler<>>;
    using OrientationSubject = std::shared_ptr<observable::ISubject<Orientation, std::exception>>;

    // The description goes to the dispatcher as the label of the queued work.
    int ReadApplicationStateOnMainThread(const char* description);
    ObservablePointer<bool> CreateBinaryObservable(const EventHandlerPointer& onTrue,
                                                   const EventHandlerPointer& onFalse,
                                                   const boost::optional<bool>& initial) const;
    // The last pointer must belong to the same orientation as the subject, or changes of one would
    // be judged against the other. Both texts end in an open bracket that the method closes after
    // the value.
    void ChangeOrientation(int platformOrientation, bool deviceTable, std::atomic<Orientation>* last,
                           const OrientationSubject& subject, const char* ignoredText, const char* changedText);

    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    // Applies to each wait separately, not to their sum.
    const std::chrono::milliseconds mainThreadWaitLimit_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<ApplicationEventSource> source_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    // Must stay above networkTypeSubject_: members are initialized in the order of declaration,
    // and the subject takes its first value from here.
    const std::shared_ptr<NetworkConnectionStatus> networkConnectionStatus_;
    const OrientationSubject deviceOrientationSubject_;
    const OrientationSubject uiOrientationSubject_;
    const std::shared_ptr<observable::ISubject<network::NetworkConnectionType, std::exception>> networkTypeSubject_;
    const EventHandlerPointer didEnterBackground_;
    const EventHandlerPointer willEnterForeground_;
    const EventHandlerPointer willResignActive_;
    const EventHandlerPointer didBecomeActive_;
    const EventHandlerPointer willTerminate_;
    const EventHandlerPointer didBeginAudioInterruption_;
    const EventHandlerPointer didEndAudioInterruption_;
    // These three are not const because they are assigned in the constructor body, once the
    // application state is known.
    ObservablePointer<bool> isBackgrounded_;
    ObservablePointer<bool> isActive_;
    ObservablePointer<bool> audioInterruptionInProgress_;
    // Null until Initialize, which the destructor uses as its sign that there is something to
    // undo. It must be held here, as the source refers to it only weakly.
    std::shared_ptr<ApplicationStatusChangeNotifierNotificationHandler> platformObserver_;
    // Starts as Unknown, which no platform number maps to, so the first valid orientation always
    // counts as a change.
    std::atomic<Orientation> lastDeviceOrientation_{Orientation::Unknown};
    std::atomic<Orientation> lastUiOrientation_{Orientation::Unknown};
    // Holds the network listener's registration for as long as the notifier lives; the destructor
    // drops it explicitly.
    std::unique_ptr<disposable::IDisposable> networkTypeRegistration_;
};

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
