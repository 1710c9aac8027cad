/*
 * Builds timers on a given loop, asking the strand factory for a strand at each call so that one
 * timer's handlers need not wait for another's. Both overloads return the timer idle: the caller
 * registers its handlers and then calls Start.
 */
#include "Common/Environment/TimerFactory.h"

#include "Common/Threading/StrandFactory.h"
#include "Environment/Timer.h"
#include "Threading/Strand.h"

namespace tavrin {
namespace environment {

TimerFactory::TimerFactory(const std::shared_ptr<const threading::StrandFactory>& strandFactory,
                           const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
                           const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : strandFactory_(strandFactory), threadFactory_(threadFactory), disposableFactory_(disposableFactory) {}

// The interval is stored as a present value, so even zero means repeating: the timer is armed
// again right after each handler.
std::shared_ptr<ITimer> TimerFactory::CreateTimer(const std::shared_ptr<IoService>& ioService,
                                                  const std::chrono::microseconds& initialTimeout,
                                                  const std::chrono::microseconds& repeatInterval,
                                                  const char* description) const {
    return std::make_shared<Timer>(description, ioService, strandFactory_->CreateStrand(ioService), threadFactory_,
                                   disposableFactory_, initialTimeout, repeatInterval);
}

// With boost::none as the interval the timer stops itself at its first expiry, unless
// SetRepeatInterval gives it one before then.
std::shared_ptr<ITimer> TimerFactory::CreateTimer(const std::shared_ptr<IoService>& ioService,
                                                  const std::chrono::microseconds& timeout,
                                                  const char* description) const {
    return std::make_shared<Timer>(description, ioService, strandFactory_->CreateStrand(ioService), threadFactory_,
                                   disposableFactory_, timeout, boost::none);
}

}  // namespace environment
}  // namespace tavrin
