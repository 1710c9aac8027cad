/*
 * Lets a test feed network connection types to code that watches application status. Report pushes
 * a value into one subject, and GetObservableNetworkConnectionType hands that same subject to the
 * code under test, so values flow straight from the test to the subscribers. The rest of the
 * interface is inert and answers with null or a fixed value.
 */
#pragma once

#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/ObservableFactory.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace test {

// Application status whose only moving part is the network connection type, reported by the test.
class FakeNetworkTypeNotifier : public os::event::IApplicationStatusChangeNotifier {
public:
    explicit FakeNetworkTypeNotifier(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : networkType_(factory->CreateSubject<network::NetworkConnectionType, std::exception>()) {}

    void Report(network::NetworkConnectionType type) { networkType_->OnNext(type); }

    // The listener is dropped and the returned handle is null, so background changes can't be
    // simulated here. The other Register methods behave the same way, and a caller has to cope
    // with a null handle.
    std::unique_ptr<disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterWillEnterForegroundNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    // This is a null pointer, not an observable that stays silent, so code that subscribes without
    // checking can't be run against this fake.
    ObservablePointer<bool> GetObservableIsBackgroundedStatus() const override { return nullptr; }
    std::unique_ptr<disposable::IDisposable> RegisterWillResignActiveNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDidBecomeActiveNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<bool> GetObservableIsActiveStatus() const override { return nullptr; }
    std::unique_ptr<disposable::IDisposable> RegisterWillTerminateNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<os::event::Orientation> GetObservableDeviceOrientation() const override { return nullptr; }
    ObservablePointer<os::event::Orientation> GetObservableUiOrientation() const override { return nullptr; }
    std::unique_ptr<disposable::IDisposable> RegisterDidBeginAudioInterruptionNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDidEndAudioInterruptionNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<bool> GetObservableAudioInterruptionInProgress() const override { return nullptr; }
    ObservablePointer<network::NetworkConnectionType> GetObservableNetworkConnectionType() const override {
        return networkType_;
    }
    // Not linked to Report: the answer stays Unknown whatever type was last pushed, so code under
    // test learns the type from the observable alone.
    network::NetworkConnectionType GetCurrentNetworkConnectionType() const override {
        return network::NetworkConnectionType::Unknown;
    }

private:
    const std::shared_ptr<observable::ISubject<network::NetworkConnectionType, std::exception>> networkType_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
