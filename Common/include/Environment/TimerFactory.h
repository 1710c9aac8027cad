#pragma once

#include <chrono>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace threading {
class StrandFactory;
class ThreadFactory;
}  // namespace threading

namespace environment {

class ITimer;
class IoService;

// Makes timers on a strand of their own on the given loop. A new timer is stopped: register its
// handlers, then Start it.
class TimerFactory {
public:
    TimerFactory(const std::shared_ptr<const threading::StrandFactory>& strandFactory,
                 const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    std::shared_ptr<ITimer> CreateTimer(const std::shared_ptr<IoService>& ioService,
                                        const std::chrono::microseconds& initialTimeout,
                                        const std::chrono::microseconds& repeatInterval, const char* description) const;
    std::shared_ptr<ITimer> CreateTimer(const std::shared_ptr<IoService>& ioService,
                                        const std::chrono::microseconds& timeout, const char* description) const;

private:
    std::shared_ptr<const threading::StrandFactory> strandFactory_;
    std::shared_ptr<const threading::ThreadFactory> threadFactory_;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace environment
}  // namespace tavrin
