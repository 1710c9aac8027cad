#pragma once

#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace os {
namespace event {
namespace linux {

// Receives the application events posted to an ApplicationEventSource, on the posting thread.
class IApplicationEventObserver {
public:
    virtual ~IApplicationEventObserver() = default;

    virtual void OnDidChangeDeviceOrientation() = 0;
    virtual void OnDidChangeUiOrientation() = 0;
    virtual void OnDidEnterBackground() = 0;
    virtual void OnWillEnterForeground() = 0;
    virtual void OnWillResignActive() = 0;
    virtual void OnDidBecomeActive() = 0;
    virtual void OnWillTerminate() = 0;
    // The interruption type: 1 began, 0 ended; none when the event carries no type.
    virtual void OnAudioInterruption(const boost::optional<int64_t>& type) = 0;
};

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
