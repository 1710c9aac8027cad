/*
 * Wires a notifier to an event source that the test controls, then turns each simulated transition
 * into the pair of events an application would see. Events enter at the source and reach followers
 * through the notifier, which shares that source.
 */
#include "ApplicationLifeCycle.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/NetworkConnectionType.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "OS/Event/Linux/ApplicationEventSource.h"
#include "OS/Event/Linux/ApplicationStatusChangeNotifierFactory.h"
#include "OS/Event/Linux/FixedNetworkReachability.h"
#include "Threading/CallingThreadDispatcher.h"

namespace tavrin {
namespace test {

// Kept out of the header so that tests including it don't pull in the Linux event classes.
struct ApplicationLifeCycle::State {
    std::shared_ptr<os::event::linux::ApplicationEventSource> source =
        std::make_shared<os::event::linux::ApplicationEventSource>();
    std::shared_ptr<os::event::IApplicationStatusChangeNotifier> notifier;
};

// The notifier is created last because it needs the source, already made by State's initialiser.
// Reachability is fixed to WiFi, so only life-cycle events vary.
ApplicationLifeCycle::ApplicationLifeCycle() : state_(new State) {
    const auto disposableFactory = std::make_shared<disposable::DisposableFactory>();
    const auto observableFactory = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory), disposableFactory);
    // The main thread is whichever thread posts: the test's.
    state_->notifier =
        os::event::linux::ApplicationStatusChangeNotifierFactory(
            std::make_shared<threading::CallingThreadDispatcher>(),
            std::make_shared<tavrin::event::EventHandlerFactory>(disposableFactory), observableFactory, state_->source,
            std::make_shared<os::event::linux::FixedNetworkReachability>(network::NetworkConnectionType::WiFi))
            .Create();
}

// Defined here because unique_ptr can delete State only where the type is complete.
ApplicationLifeCycle::~ApplicationLifeCycle() = default;

std::shared_ptr<os::event::IApplicationStatusChangeNotifier> ApplicationLifeCycle::GetNotifier() const {
    return state_->notifier;
}

void ApplicationLifeCycle::EnterBackground() {
    state_->source->PostWillResignActive();
    state_->source->PostDidEnterBackground();
}

void ApplicationLifeCycle::EnterForeground() {
    state_->source->PostWillEnterForeground();
    state_->source->PostDidBecomeActive();
}

}  // namespace test
}  // namespace tavrin
