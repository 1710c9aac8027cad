#pragma once

#include "Common/Environment/ITimer.h"
#include "Common/Threading/IDispatcher.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace network {

// Makes timers that run on the factory's I/O threads; new timers are not started.
class ITimerFactory : public virtual threading::IDispatcher {
public:
    virtual std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                             const std::chrono::microseconds& repeatTimeout,
                                                             const char* description) = 0;
    virtual std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                             const char* description) = 0;
};

}  // namespace network
}  // namespace tavrin
