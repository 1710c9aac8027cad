/*
 * Keeps the last posted application state and orientations, and passes each posted event on to the
 * registered observers. Where an event carries a state or an orientation, the value is stored
 * before the observers are called, because they get no value with the call and have to read it
 * back from here. The mutex guards the observer list and the background modes, while the single
 * numbers are atomics. Observers are held weakly, so whoever registers one must keep it alive.
 */
#include "OS/Event/Linux/ApplicationEventSource.h"

#include <algorithm>

namespace tavrin {
namespace os {
namespace event {
namespace linux {

std::shared_ptr<ApplicationEventSource> ApplicationEventSource::GetDefault() {
    static const auto source = std::make_shared<ApplicationEventSource>();
    return source;
}

ApplicationEventSource::ApplicationEventSource() = default;

void ApplicationEventSource::AddObserver(const std::shared_ptr<IApplicationEventObserver>& observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // There is no check for duplicates: an observer added twice is called twice for each event.
    observers_.push_back(observer);
}

void ApplicationEventSource::RemoveObserver(const IApplicationEventObserver* observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Entries whose observer has died are swept out in the same pass, and an observer that was
    // added twice loses both entries.
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [observer](const std::weak_ptr<IApplicationEventObserver>& registered) {
                                        auto live = registered.lock();
                                        return !live || live.get() == observer;
                                    }),
                     observers_.end());
}

std::vector<std::string> ApplicationEventSource::GetBackgroundModes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return backgroundModes_;
}

void ApplicationEventSource::SetBackgroundModes(const std::vector<std::string>& modes) {
    std::lock_guard<std::mutex> lock(mutex_);
    backgroundModes_ = modes;
}

// Observers are called on a copy of the list, outside the lock, so they may post or unregister.
template <typename Notify>
void ApplicationEventSource::NotifyObservers(Notify notify) {
    std::vector<std::shared_ptr<IApplicationEventObserver>> observers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& observer : observers_) {
            // The strong copy keeps the observer alive until its call is over, even if its owner
            // lets go meanwhile. It also means that an observer removed after this point can still
            // hear the current event.
            if (auto live = observer.lock()) {
                observers.push_back(std::move(live));
            }
        }
    }
    for (const auto& observer : observers) {
        notify(*observer);
    }
}

void ApplicationEventSource::PostDidEnterBackground() {
    applicationState_ = kBackground;
    NotifyObservers([](IApplicationEventObserver& observer) { observer.OnDidEnterBackground(); });
}

void ApplicationEventSource::PostWillEnterForeground() {
    // Coming back from the background passes through inactive (2 to 1); only PostDidBecomeActive
    // makes it 0.
    applicationState_ = kInactive;
    NotifyObservers([](IApplicationEventObserver& observer) { observer.OnWillEnterForeground(); });
}

void ApplicationEventSource::PostWillResignActive() {
    applicationState_ = kInactive;
    NotifyObservers([](IApplicationEventObserver& observer) { observer.OnWillResignActive(); });
}

void ApplicationEventSource::PostDidBecomeActive() {
    applicationState_ = kActive;
    NotifyObservers([](IApplicationEventObserver& observer) { observer.OnDidBecomeActive(); });
}

void ApplicationEventSource::PostWillTerminate() {
    NotifyObservers([](IApplicationEventObserver& observer) { observer.OnWillTerminate(); });
}

void ApplicationEventSource::PostDeviceOrientation(int platformOrientation) {
    // Stored even when nobody has asked for the notifications, so a later read still gets the
    // current orientation.
    deviceOrientation_ = platformOrientation;
    if (orientationNotificationUsers_.load() > 0) {
        NotifyObservers([](IApplicationEventObserver& observer) { observer.OnDidChangeDeviceOrientation(); });
    }
}

void ApplicationEventSource::PostUiOrientation(int platformOrientation) {
    statusBarOrientation_ = platformOrientation;
    NotifyObservers([](IApplicationEventObserver& observer) { observer.OnDidChangeUiOrientation(); });
}

void ApplicationEventSource::PostAudioInterruption(const boost::optional<int64_t>& type) {
    NotifyObservers([&type](IApplicationEventObserver& observer) { observer.OnAudioInterruption(type); });
}

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
