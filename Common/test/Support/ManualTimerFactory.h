#pragma once

#include "Common/Network/ITimerFactory.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace test {

class ManualTimer;

// Timers on a clock that only moves when a test advances it. Due timers fire on the thread that
// calls AdvanceBy, which stands for the timer factory's I/O thread. Work dispatched onto the
// factory or its timers runs at once on the calling thread.
class ManualTimerFactory : public network::ITimerFactory, public std::enable_shared_from_this<ManualTimerFactory> {
public:
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                     const std::chrono::microseconds& repeatTimeout,
                                                     const char* description) override;
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                     const char* description) override;

    // Moves the clock and fires, in order of their due times, the started timers that became due.
    // Returns the number of handlers run.
    size_t AdvanceBy(const std::chrono::microseconds& duration);

    std::chrono::microseconds Now() const;
    size_t GetCreatedTimerCount() const;
    // The timeouts and names the timers were created with, in creation order.
    std::vector<std::pair<std::chrono::microseconds, std::string>> GetCreatedTimers() const;

    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override;

private:
    friend class ManualTimer;

    void Schedule(const std::shared_ptr<ManualTimer>& timer);

    mutable std::mutex mutex_;
    std::chrono::microseconds now_{0};
    std::vector<std::weak_ptr<ManualTimer>> timers_;
    std::vector<std::pair<std::chrono::microseconds, std::string>> created_;
};

}  // namespace test
}  // namespace tavrin
