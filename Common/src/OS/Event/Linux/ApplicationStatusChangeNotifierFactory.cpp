/*
 * Builds ready-to-use status notifiers from the shared services it was given. A source or
 * reachability that is passed in takes precedence; otherwise the process-wide source is used, and
 * the reachability is either fixed by an environment variable or taken from netlink. Create
 * constructs the notifier and initializes it in one go, so callers never see one that is not yet
 * connected.
 */
#include "OS/Event/Linux/ApplicationStatusChangeNotifierFactory.h"

#include "Common/Environment/EnvironmentVariable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "OS/Event/Linux/ApplicationEventSource.h"
#include "OS/Event/Linux/ApplicationStatusChangeNotifier.h"
#include "OS/Event/Linux/FixedNetworkReachability.h"
#include "OS/Event/Linux/NetlinkNetworkReachability.h"

#include <sstream>

namespace tavrin {
namespace os {
namespace event {
namespace linux {

namespace {

// Upper end of the search below, inclusive. A connection type numbered above it would not be
// recognized in the environment variable.
constexpr uint32_t kLastConnectionType = static_cast<uint32_t>(network::NetworkConnectionType::Cellular_5G);

// Finds the type by printing each value and comparing the text, so the accepted names are exactly
// those the stream operator writes, including case. When nothing matches it returns false and
// leaves the output untouched.
bool TryReadConnectionType(const std::string& text, network::NetworkConnectionType* type) {
    for (uint32_t value = 0; value <= kLastConnectionType; ++value) {
        std::ostringstream name;
        name << static_cast<network::NetworkConnectionType>(value);
        if (name.str() == text) {
            *type = static_cast<network::NetworkConnectionType>(value);
            return true;
        }
    }
    return false;
}

}  // namespace

ApplicationStatusChangeNotifierFactory::ApplicationStatusChangeNotifierFactory(
    const std::shared_ptr<threading::IDispatcher>& dispatcher,
    const std::shared_ptr<const tavrin::event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<ApplicationEventSource>& source, const std::shared_ptr<INetworkReachability>& reachability)
    : dispatcher_(dispatcher),
      eventHandlerFactory_(eventHandlerFactory),
      observableFactory_(observableFactory),
      source_(source ? source : ApplicationEventSource::GetDefault()),
      reachability_(reachability) {}

// A recognized name pins the type; an unknown one is logged and then treated as if the variable
// were not set.
std::shared_ptr<INetworkReachability> ApplicationStatusChangeNotifierFactory::CreateDefaultNetworkReachability() {
    std::string text;
    if (environment::EnvironmentVariable(kNetworkConnectionTypeVariable).TryGet(&text, false)) {
        network::NetworkConnectionType type;
        if (TryReadConnectionType(text, &type)) {
            return std::make_shared<FixedNetworkReachability>(type);
        }
        auto logger = std::make_shared<logging::Logger>(kLoggerName, boost::none, false);
        TAVRIN_LOG(logger, Warn) << "Ignoring unknown network connection type [" << text << "] of "
                                 << kNetworkConnectionTypeVariable;
    }
    return std::make_shared<NetlinkNetworkReachability>();
}

// May block while the notifier waits for the main thread. Without a given reachability, each call
// makes a new one for its notifier.
std::shared_ptr<IApplicationStatusChangeNotifier> ApplicationStatusChangeNotifierFactory::Create() const {
    auto logger = std::make_shared<logging::Logger>(kLoggerName, boost::none, false);
    auto notifier = std::make_shared<ApplicationStatusChangeNotifier>(
        dispatcher_, eventHandlerFactory_, observableFactory_, logger, source_,
        reachability_ ? reachability_ : CreateDefaultNetworkReachability());
    // Has to follow make_shared, because Initialize takes weak pointers to the notifier from its
    // owning shared_ptr.
    notifier->Initialize();
    return notifier;
}

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
