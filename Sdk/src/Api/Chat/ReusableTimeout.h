#pragma once

#include "Common/Environment/ITimer.h"
#include "Common/Network/ITimerFactory.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

// The time-out of one request at a time on a single timer, made at the first request and re-armed for each
// later one: re-arming is one step on the timer's thread, where a timer of the request's own costs its
// creation, registration, start and stop. The answer and the time-out race for the request's attempt, and
// only the first of them takes it. The timer is free again once its attempt is taken; an answer stops the
// wait of its attempt unless a later arming has replaced it already.
//
// TryArm is called on one thread at a time; the time-outs run on the timer's thread.
class ReusableTimeout : public std::enable_shared_from_this<ReusableTimeout> {
public:
    class Attempt : public std::enable_shared_from_this<Attempt> {
    public:
        Attempt(std::weak_ptr<ReusableTimeout> owner, std::shared_ptr<std::atomic<bool>> timerBusy,
                std::function<void()> onTimeout);

        // True for the answer's side when it comes first; the time-out's work is then released, unrun.
        bool TryTake();

    private:
        friend class ReusableTimeout;

        // True for the time-out's side when it comes first: the caller runs the work handed over.
        bool TryTakeForTimeout(std::function<void()>* onTimeout);

        const std::weak_ptr<ReusableTimeout> owner_;
        const std::shared_ptr<std::atomic<bool>> timerBusy_;
        std::atomic<bool> taken_{false};
        // Touched only by the side that took the attempt.
        std::function<void()> onTimeout_;
    };

    ReusableTimeout(std::shared_ptr<network::ITimerFactory> timerFactory, const std::chrono::milliseconds& timeout);
    // Stops the timer and lets it go on its own thread.
    ~ReusableTimeout();

    ReusableTimeout(const ReusableTimeout&) = delete;
    ReusableTimeout& operator=(const ReusableTimeout&) = delete;

    // Arms the timer for a new attempt, whose time-out runs onTimeout on the timer's thread; nullptr while the
    // timer serves an attempt not taken yet, so that the caller times the request some other way.
    std::shared_ptr<Attempt> TryArm(std::function<void()> onTimeout);

private:
    void OnTimeout();
    // Stops the timer's wait if it is still the attempt's.
    void StopFor(const std::shared_ptr<Attempt>& attempt);

    // Passed in.
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::chrono::milliseconds timeout_;

    // Created here.
    const std::shared_ptr<std::atomic<bool>> busy_;

    // TryArm's thread only; made at the first arming.
    std::shared_ptr<environment::ITimer> timer_;
    // The timer's thread only: the attempt its current wait is for.
    std::shared_ptr<Attempt> current_;
};

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
