#pragma once

#include "OS/Event/Linux/IApplicationEventObserver.h"

#include <memory>

namespace tavrin {
namespace os {
namespace event {
namespace linux {

class ApplicationStatusChangeNotifier;

// The observer registered with the event source; it never keeps the notifier alive, and does nothing
// once the notifier is gone.
class ApplicationStatusChangeNotifierNotificationHandler : public IApplicationEventObserver {
public:
    explicit ApplicationStatusChangeNotifierNotificationHandler(std::weak_ptr<ApplicationStatusChangeNotifier> notifier)
        : notifier_(std::move(notifier)) {}

    void OnDidChangeDeviceOrientation() override;
    void OnDidChangeUiOrientation() override;
    void OnDidEnterBackground() override;
    void OnWillEnterForeground() override;
    void OnWillResignActive() override;
    void OnDidBecomeActive() override;
    void OnWillTerminate() override;
    void OnAudioInterruption(const boost::optional<int64_t>& type) override;

private:
    std::weak_ptr<ApplicationStatusChangeNotifier> notifier_;
};

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
