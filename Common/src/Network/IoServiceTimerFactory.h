#pragma once

#include "Common/Network/ITimerFactory.h"

#include <memory>

namespace tavrin {
namespace environment {
class IoService;
class TimerFactory;
}  // namespace environment

namespace network {

// The timers of one I/O loop behind the timer factory interface, so that the sockets of that loop
// take their timers from a source that tests can replace.
class IoServiceTimerFactory final : public ITimerFactory {
public:
    IoServiceTimerFactory(std::shared_ptr<const environment::TimerFactory> timerFactory,
                          std::shared_ptr<environment::IoService> ioService);

    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                     const std::chrono::microseconds& repeatTimeout,
                                                     const char* description) override;
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                     const char* description) override;

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;

private:
    const std::shared_ptr<const environment::TimerFactory> timerFactory_;
    const std::shared_ptr<environment::IoService> ioService_;
};

}  // namespace network
}  // namespace tavrin
