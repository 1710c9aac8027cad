/*
 * Derives one connection type from reachability flags and a radio technology name, and triggers an
 * event when it changes. Both platform callbacks lead to UpdateType: a flags change brings its
 * flags along, while a technology change has them read again. The mutex guards the two
 * registration flags and most calls into the reachability object, whereas the type is atomic and
 * can be read without it. Objects must be owned by a shared_ptr, because the registrations take
 * weak pointers to them.
 */
#include "OS/Event/Linux/NetworkConnectionStatus.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

#include <ios>
#include <utility>

namespace tavrin {
namespace os {
namespace event {
namespace linux {

namespace {

using network::NetworkConnectionType;

// The radio access technologies in the order they are compared; the first match decides.
const std::pair<const char*, NetworkConnectionType> kRadioAccessTechnologies[] = {
    {"CTRadioAccessTechnologyGPRS", NetworkConnectionType::Cellular_2G},
    {"CTRadioAccessTechnologyEdge", NetworkConnectionType::Cellular_2G},
    {"CTRadioAccessTechnologyWCDMA", NetworkConnectionType::Cellular_3G},
    {"CTRadioAccessTechnologyHSDPA", NetworkConnectionType::Cellular_3G},
    {"CTRadioAccessTechnologyHSUPA", NetworkConnectionType::Cellular_3G},
    {"CTRadioAccessTechnologyCDMA1x", NetworkConnectionType::Cellular_2G},
    {"CTRadioAccessTechnologyCDMAEVDORev0", NetworkConnectionType::Cellular_3G},
    {"CTRadioAccessTechnologyCDMAEVDORevA", NetworkConnectionType::Cellular_3G},
    {"CTRadioAccessTechnologyCDMAEVDORevB", NetworkConnectionType::Cellular_3G},
    {"CTRadioAccessTechnologyeHRPD", NetworkConnectionType::Cellular_3G},
    {"CTRadioAccessTechnologyLTE", NetworkConnectionType::Cellular_4G},
    {"CTRadioAccessTechnologyNRNSA", NetworkConnectionType::Cellular_5G},
    {"CTRadioAccessTechnologyNR", NetworkConnectionType::Cellular_5G},
};

}  // namespace

// Registration needs shared_from_this, which does not work inside a constructor, so it happens
// here once the shared_ptr exists. The event from this first update comes before the caller has
// the object, so subscribers should read GetType for the starting value.
std::shared_ptr<NetworkConnectionStatus> NetworkConnectionStatus::CreateNetworkConnectionStatus(
    const std::shared_ptr<const tavrin::event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<INetworkReachability>& reachability) {
    auto status = std::make_shared<NetworkConnectionStatus>(eventHandlerFactory, logger, reachability);
    status->SetupRadioAccessTechnologyObserver();
    status->UpdateType(status->DetermineCurrentReachabilityFlags());
    return status;
}

NetworkConnectionStatus::NetworkConnectionStatus(
    const std::shared_ptr<const tavrin::event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<INetworkReachability>& reachability)
    : logger_(logger),
      typeChanged_(eventHandlerFactory->CreateEventHandler<TypeChangedEventHandler>()),
      reachability_(reachability) {}

NetworkConnectionStatus::~NetworkConnectionStatus() {
    // Both registered functions hold expired weak pointers by now. Clearing them keeps the
    // reachability object, which may outlive this one, from holding on to them.
    if (callbackRegistered_) {
        reachability_->SetCallback({});
    }
    RemoveRadioAccessTechnologyObserverIfSetup();
}

void NetworkConnectionStatus::SetupRadioAccessTechnologyObserver() {
    // Must come before the lock, since it takes the same non-recursive mutex.
    RemoveRadioAccessTechnologyObserverIfSetup();
    std::lock_guard<std::mutex> lock(mutex_);
    // The mutex is held during this call, so an implementation must not run the observer from
    // inside it: the observer locks the mutex again.
    reachability_->SetRadioAccessTechnologyObserver(
        [weak = std::weak_ptr<NetworkConnectionStatus>(shared_from_this())] {
            if (auto self = weak.lock()) {
                self->OnRadioAccessTechnologyDidChange();
            }
        });
    radioObserverSetUp_ = true;
}

void NetworkConnectionStatus::RemoveRadioAccessTechnologyObserverIfSetup() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (radioObserverSetUp_) {
        reachability_->SetRadioAccessTechnologyObserver({});
        radioObserverSetUp_ = false;
    }
}

uint32_t NetworkConnectionStatus::DetermineCurrentReachabilityFlags() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Registers once, however often the flags are read. After a failure the flag stays false, so
    // the next call tries again.
    if (!callbackRegistered_) {
        // The callback holds the status weakly, so a late call after destruction does nothing.
        const bool registered = reachability_->SetCallback(
            [weak = std::weak_ptr<NetworkConnectionStatus>(shared_from_this())](uint32_t flags) {
                if (auto self = weak.lock()) {
                    self->ReachabilityCallback(flags);
                }
            });
        TAVRIN_DEBUG_ASSERT(registered, "Unable to set network reachability callback");
        callbackRegistered_ = registered;
    }
    uint32_t flags = 0;
    if (!reachability_->TryGetFlags(&flags)) {
        // A failed reading looks like no network at all, and UpdateType turns the 0 into
        // NotConnected.
        return 0;
    }
    return flags;
}

// Reachability is tested first, so 0x40000 alone is NotConnected. 0x2 gives WiFi, and 0x40002 with
// "CTRadioAccessTechnologyLTE" gives Cellular_4G. A cellular link whose technology is missing or
// not in the table keeps Cellular_Unknown. Must be called without the mutex, which the technology
// lookup takes.
void NetworkConnectionStatus::UpdateType(uint32_t flags) {
    NetworkConnectionType type = NetworkConnectionType::Cellular_Unknown;
    if ((flags & INetworkReachability::kReachable) == 0) {
        type = NetworkConnectionType::NotConnected;
    } else if ((flags & INetworkReachability::kIsWwan) == 0) {
        type = NetworkConnectionType::WiFi;
    } else {
        std::string technology;
        if (!TryGetCurrentRadioAccessTechnology(&technology)) {
            TAVRIN_LOG(logger_, Debug)
                << "Unable to determine network connection type because radio access technology is not set";
        } else {
            bool matched = false;
            for (const auto& [name, typeOfName] : kRadioAccessTechnologies) {
                if (technology == name) {
                    type = typeOfName;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                TAVRIN_LOG(logger_, Info)
                    << "Unable to determine network connection type because of unknown radio access technology ["
                    << technology << "]";
            }
        }
    }
    // The exchange hands each thread the value it replaced, so two threads that arrive with the
    // same new type raise one event between them. The first update does raise one, because the
    // type starts as Unknown and no branch above yields that.
    const NetworkConnectionType previous = type_.exchange(type);
    if (previous == type) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << "Network connection type changed from [" << previous << "] to [" << type << "]";
    // Triggered without the mutex, so a handler may call back into this object.
    typeChanged_->Trigger(type);
}

bool NetworkConnectionStatus::TryGetCurrentRadioAccessTechnology(std::string* name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reachability_->TryGetCurrentRadioAccessTechnology(name);
}

void NetworkConnectionStatus::ReachabilityCallback(uint32_t flags) {
    TAVRIN_LOG(logger_, Info) << "Network reachability has changed. New flags [" << std::hex << flags << std::dec
                              << "]";
    UpdateType(flags);
}

// A move from LTE to NR leaves the flags at 0x40002, so a flags callback would not reveal it. The
// mutex is taken and released by each step in turn, never across them.
void NetworkConnectionStatus::OnRadioAccessTechnologyDidChange() {
    std::string technology;
    if (TryGetCurrentRadioAccessTechnology(&technology)) {
        TAVRIN_LOG(logger_, Debug) << "Current radio access technology is [" << technology << "]";
    }
    UpdateType(DetermineCurrentReachabilityFlags());
}

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
