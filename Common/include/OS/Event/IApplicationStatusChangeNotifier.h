#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Network/NetworkConnectionType.h"
#include "Common/OS/Event/Orientation.h"
#include "Common/Observable/IObservable.h"

#include <exception>
#include <memory>

namespace tavrin {
namespace os {
namespace event {

// Application life cycle, orientation, audio interruptions and the network connection type. Listeners
// and subscribers are called synchronously on the thread that posts the platform event.
class IApplicationStatusChangeNotifier {
public:
    using ListenerType = tavrin::event::EventHandler<>::InternalDelegateType;
    template <typename T>
    using ObservablePointer = std::shared_ptr<observable::IObservable<T, std::exception>>;

    virtual ~IApplicationStatusChangeNotifier() = default;

    virtual std::unique_ptr<disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType& listener) const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterWillEnterForegroundNotificationHandler(
        const ListenerType& listener) const = 0;
    virtual ObservablePointer<bool> GetObservableIsBackgroundedStatus() const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterWillResignActiveNotificationHandler(
        const ListenerType& listener) const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterDidBecomeActiveNotificationHandler(
        const ListenerType& listener) const = 0;
    virtual ObservablePointer<bool> GetObservableIsActiveStatus() const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterWillTerminateNotificationHandler(
        const ListenerType& listener) const = 0;
    virtual ObservablePointer<Orientation> GetObservableDeviceOrientation() const = 0;
    virtual ObservablePointer<Orientation> GetObservableUiOrientation() const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterDidBeginAudioInterruptionNotificationHandler(
        const ListenerType& listener) const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterDidEndAudioInterruptionNotificationHandler(
        const ListenerType& listener) const = 0;
    virtual ObservablePointer<bool> GetObservableAudioInterruptionInProgress() const = 0;
    virtual ObservablePointer<network::NetworkConnectionType> GetObservableNetworkConnectionType() const = 0;
    virtual network::NetworkConnectionType GetCurrentNetworkConnectionType() const = 0;
};

}  // namespace event
}  // namespace os
}  // namespace tavrin
