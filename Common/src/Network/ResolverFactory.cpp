/*
 * Builds resolvers from a set of factories held for the lifetime of the object. A call to
 * CreateResolver gathers what belongs to that one resolver, namely a strand, a timer manager and a
 * host name lookup, and passes it on together with the shared factories. The caller can replace
 * the lookup by giving the constructor a function for it.
 */
#include "Common/Network/ResolverFactory.h"

#include "Common/Environment/TimerManagerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/StrandFactory.h"
#include "Network/BoostHostNameLookup.h"
#include "Network/Resolver.h"

#include <utility>

namespace tavrin {
namespace network {

ResolverFactory::ResolverFactory(const std::shared_ptr<const environment::TimerFactory>& timerFactory,
                                 const std::shared_ptr<const environment::TimerManagerFactory>& timerManagerFactory,
                                 const std::shared_ptr<const threading::StrandFactory>& strandFactory,
                                 const std::shared_ptr<threading::ThreadFactory>& threadFactory,
                                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                 const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                 HostNameLookupFactoryType hostNameLookupFactory)
    : timerFactory_(timerFactory),
      timerManagerFactory_(timerManagerFactory),
      strandFactory_(strandFactory),
      threadFactory_(threadFactory),
      disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      hostNameLookupFactory_(std::move(hostNameLookupFactory)) {}

std::shared_ptr<IResolver> ResolverFactory::CreateResolver(
    const std::shared_ptr<environment::IoService>& ioService) const {
    auto strand = strandFactory_->CreateStrand(ioService);
    // The timer manager is requested per call and not kept here, so this factory holds no
    // reference to the timers of a resolver.
    auto timerManager =
        timerManagerFactory_->CreateTimerManager(std::make_shared<logging::Logger>("Resolver", boost::none, false));
    // An empty function selects the Boost lookup. Either way the lookup is a unique_ptr, so it is
    // moved into the resolver, which becomes its sole owner.
    std::unique_ptr<IHostNameLookup> lookup =
        hostNameLookupFactory_ ? hostNameLookupFactory_(ioService) : std::make_unique<BoostHostNameLookup>(ioService);
    return std::make_shared<Resolver>(ioService, strand, threadFactory_, timerFactory_, timerManager,
                                      disposableFactory_, eventHandlerFactory_, std::move(lookup));
}

}  // namespace network
}  // namespace tavrin
