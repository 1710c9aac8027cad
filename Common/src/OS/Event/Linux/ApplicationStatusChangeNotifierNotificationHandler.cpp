/*
 * Passes each application event straight to the notifier's method of the same name with
 * "Notification" added, on the thread that posted it. Nothing is queued, filtered or reordered
 * here, and the weak pointer to the notifier is the only state.
 */
#include "OS/Event/Linux/ApplicationStatusChangeNotifierNotificationHandler.h"

#include "OS/Event/Linux/ApplicationStatusChangeNotifier.h"

namespace tavrin {
namespace os {
namespace event {
namespace linux {

// The locked pointer lives until the end of the if statement, so the notifier cannot be destroyed
// halfway through the call. The argument is pasted after the arrow and must be a complete method
// call.
#define TAVRIN_FORWARD_TO_NOTIFIER(call)    \
    if (auto notifier = notifier_.lock()) { \
        notifier->call;                     \
    }

void ApplicationStatusChangeNotifierNotificationHandler::OnDidChangeDeviceOrientation() {
    TAVRIN_FORWARD_TO_NOTIFIER(OnDidChangeDeviceOrientationNotification())
}

void ApplicationStatusChangeNotifierNotificationHandler::OnDidChangeUiOrientation() {
    TAVRIN_FORWARD_TO_NOTIFIER(OnDidChangeUiOrientationNotification())
}

void ApplicationStatusChangeNotifierNotificationHandler::OnDidEnterBackground() {
    TAVRIN_FORWARD_TO_NOTIFIER(OnDidEnterBackgroundNotification())
}

void ApplicationStatusChangeNotifierNotificationHandler::OnWillEnterForeground() {
    TAVRIN_FORWARD_TO_NOTIFIER(OnWillEnterForegroundNotification())
}

void ApplicationStatusChangeNotifierNotificationHandler::OnWillResignActive() {
    TAVRIN_FORWARD_TO_NOTIFIER(OnWillResignActiveNotification())
}

void ApplicationStatusChangeNotifierNotificationHandler::OnDidBecomeActive() {
    TAVRIN_FORWARD_TO_NOTIFIER(OnDidBecomeActiveNotification())
}

void ApplicationStatusChangeNotifierNotificationHandler::OnWillTerminate() {
    TAVRIN_FORWARD_TO_NOTIFIER(OnWillTerminateNotification())
}

// An absent type is forwarded as it is, so the notifier has to handle none itself.
void ApplicationStatusChangeNotifierNotificationHandler::OnAudioInterruption(const boost::optional<int64_t>& type) {
    TAVRIN_FORWARD_TO_NOTIFIER(OnAudioInterruptionNotification(type))
}

#undef TAVRIN_FORWARD_TO_NOTIFIER

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
