/*
 * Answers status queries without a platform behind it: handler registrations are ignored and
 * return null, and the observables are null too, apart from the network type's. That one is a
 * subject which the test feeds through Report and which code under test receives from
 * GetObservableNetworkConnectionType. The constructor chosen decides whether it exists.
 */
#pragma once

#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/ObservableFactory.h"

#include <memory>

namespace tavrin {
namespace test {

// An application that stays in the foreground; its network connection type moves only when the fake
// is made with an observable factory and the test reports types (otherwise it has no observable).
class FakeApplicationStatus : public os::event::IApplicationStatusChangeNotifier {
public:
    // Leaves types null, so the network observable is null as well and Report must not be called.
    FakeApplicationStatus() = default;
    // The factory must not be null. It is used only here; the fake keeps the subject, not the
    // factory.
    explicit FakeApplicationStatus(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : types(factory->CreateSubject<network::NetworkConnectionType, std::exception>()) {}

    // Needs the constructor with a factory, since types is used unchecked.
    void Report(network::NetworkConnectionType type) { types->OnNext(type); }

    // The handler is dropped and never runs; the caller gets no registration to dispose of.
    std::unique_ptr<disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterWillEnterForegroundNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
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
    // Hands out the same subject on each call, or null without a factory.
    ObservablePointer<network::NetworkConnectionType> GetObservableNetworkConnectionType() const override {
        return types;
    }
    // Stays Unknown whatever was reported; a reported type travels only through the observable.
    network::NetworkConnectionType GetCurrentNetworkConnectionType() const override {
        return network::NetworkConnectionType::Unknown;
    }

    const std::shared_ptr<observable::ISubject<network::NetworkConnectionType, std::exception>> types;
};

}  // namespace test
}  // namespace tavrin
