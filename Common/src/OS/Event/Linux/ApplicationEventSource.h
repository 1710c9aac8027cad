#pragma once

#include "OS/Event/Linux/IApplicationEventObserver.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace os {
namespace event {
namespace linux {

// Linux has no application life cycle of its own: the application (or a test) posts its state
// changes, orientations and audio interruptions here, and the SDK's observers hear them
// synchronously on the posting thread. It also answers the state reads a mobile platform would.
class ApplicationEventSource {
public:
    // The platform's numbering of the application state.
    static constexpr int kActive = 0;
    static constexpr int kInactive = 1;
    static constexpr int kBackground = 2;
    static constexpr const char* kAudioBackgroundMode = "audio";

    // The process-wide source the SDK uses unless it is given another.
    static std::shared_ptr<ApplicationEventSource> GetDefault();

    ApplicationEventSource();

    void AddObserver(const std::shared_ptr<IApplicationEventObserver>& observer);
    void RemoveObserver(const IApplicationEventObserver* observer);

    int GetApplicationState() const { return applicationState_.load(); }
    int GetDeviceOrientation() const { return deviceOrientation_.load(); }
    int GetStatusBarOrientation() const { return statusBarOrientation_.load(); }
    void BeginGeneratingDeviceOrientationNotifications() { ++orientationNotificationUsers_; }
    void EndGeneratingDeviceOrientationNotifications() { --orientationNotificationUsers_; }
    // A desktop application keeps its audio in the background: "audio" unless changed.
    std::vector<std::string> GetBackgroundModes() const;
    void SetBackgroundModes(const std::vector<std::string>& modes);

    // Each sets the state the event implies, then tells every observer.
    void PostDidEnterBackground();
    void PostWillEnterForeground();
    void PostWillResignActive();
    void PostDidBecomeActive();
    void PostWillTerminate();
    // Platform numbers: 1 portrait, 2 upside down, 3 landscape left, 4 landscape right, 5 face up,
    // 6 face down (device only), anything else unknown. Device orientation is posted only while
    // someone generates its notifications.
    void PostDeviceOrientation(int platformOrientation);
    void PostUiOrientation(int platformOrientation);
    void PostAudioInterruption(const boost::optional<int64_t>& type);

private:
    template <typename Notify>
    void NotifyObservers(Notify notify);

    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<IApplicationEventObserver>> observers_;
    std::vector<std::string> backgroundModes_{kAudioBackgroundMode};
    std::atomic<int> applicationState_{kActive};
    std::atomic<int> deviceOrientation_{0};
    std::atomic<int> statusBarOrientation_{0};
    std::atomic<int> orientationNotificationUsers_{0};
};

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
