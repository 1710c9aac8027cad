/*
 * Turns calls from other threads into steps on one strand, where arming, expiry and handler calls
 * follow one another without a lock. Start, Stop and Restart change startStop_ at once in the
 * caller's thread, then queue a step that checks those flags again and arms or cancels the wait.
 * An expiry arrives on a loop thread, hops to the strand and ends in OnWaitCompleted, which drops
 * it if its generation is stale, else calls a handler and may arm the next wait. Settings read off
 * the strand are atomic or sit behind the spin lock.
 */
#include "Environment/Timer.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/System/Checks.h"
#include "Environment/IoService.h"
#include "Threading/Strand.h"

#include <limits>
#include <thread>

#include <boost/asio/error.hpp>

namespace tavrin {
namespace environment {

namespace {

constexpr const char* kWrappedAsyncWaitDescription = "Wrapped AsyncWait";
constexpr std::chrono::microseconds kSpinBackOff{1};

int64_t ToMicroseconds(const std::chrono::steady_clock::time_point& time) {
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

}  // namespace

// Guards the repeat interval: the first retry follows at once, later ones after a short sleep.
class Timer::SpinLock {
public:
    // Acquire here pairs with the release in the destructor, so the next holder sees the interval
    // last written. The lock is not recursive: taking it twice in one thread would spin for ever.
    explicit SpinLock(std::atomic<bool>& flag) : flag_(flag) {
        if (!flag_.exchange(true, std::memory_order_acquire)) {
            return;
        }
        while (flag_.exchange(true, std::memory_order_acquire)) {
            std::this_thread::sleep_for(kSpinBackOff);
        }
    }
    ~SpinLock() { flag_.store(false, std::memory_order_release); }

private:
    std::atomic<bool>& flag_;
};

Timer::Timer(const char* description, const std::shared_ptr<IoService>& ioService,
             const std::shared_ptr<threading::Strand>& strand,
             const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
             const std::shared_ptr<const disposable::DisposableFactory>&,
             const std::chrono::microseconds& initialTimeout,
             const boost::optional<std::chrono::microseconds>& repeatInterval)
    : ioService_(ioService),
      strand_(strand),
      threadFactory_(threadFactory),
      disposables_(std::make_unique<disposable::DisposableList>()),
      initialTimeoutMicroseconds_(initialTimeout.count()),
      repeatInterval_(repeatInterval),
      waitableTimer_(*ioService, description) {}

// Defined here because the header only forward-declares DisposableList, and destroying the
// unique_ptr needs the complete type.
Timer::~Timer() = default;

void Timer::Print(std::ostream* stream) const {
    const auto repeatInterval = ReadRepeatInterval();
    *stream << "Timer[InitialTimeout=" << initialTimeoutMicroseconds_.load() / 1000 << "ms";
    if (repeatInterval) {
        *stream << ", RepeatTimeout=" << repeatInterval->count() / 1000 << "ms";
    }
    // Whole milliseconds are printed, rounded down: 1500 microseconds left shows 1ms and 999 shows
    // 0ms, while 0 or less counts as stopped.
    const int64_t remaining = expiryMicroseconds_.load() - ToMicroseconds(std::chrono::steady_clock::now());
    if (remaining >= 1) {
        *stream << ", ExpiresIn=" << remaining / 1000 << "ms";
    } else {
        *stream << ", Status=stopped";
    }
    if (*waitableTimer_.GetDescription() != '\0') {
        *stream << ", Description=" << waitableTimer_.GetDescription();
    }
    *stream << "]";
}

void Timer::Dispatch(std::function<void()>&& work, const char* description) {
    strand_->Dispatch(std::move(work), description);
}

void Timer::Post(std::function<void()>&& work, const char* description) {
    strand_->Post(std::move(work), description);
}

bool Timer::RunningInThisThread() const {
    return strand_->RunningInThisThread();
}

bool Timer::IsThreadSafe() const {
    return true;
}

const void* Timer::GetDispatcherId() const {
    return strand_->GetDispatcherId();
}

const void* Timer::GetUnderlyingDispatcherId() const {
    return ioService_->GetDispatcherId();
}

// Each transition updates the flags before its step is queued, so a step, an expiry or a handler
// that runs at once on another loop thread already sees the new state.
void Timer::Stop() {
    bool claimed = false;
    // The callback tells whether this call made the transition. Without that test, a repeated Stop
    // would queue another StopStep and call the stopped handler again.
    startStop_.GuardedStop([&claimed] { claimed = true; });
    if (claimed) {
        DispatchStep(&Timer::StopStep, __PRETTY_FUNCTION__);
    }
}

void Timer::Start() {
    bool claimed = false;
    startStop_.GuardedStart([&claimed] { claimed = true; });
    if (claimed) {
        DispatchStep(&Timer::ArmStep, __PRETTY_FUNCTION__);
    }
}

void Timer::Restart() {
    // The outcome is ignored, unlike in Start: a timer already running must still get its step,
    // which replaces the pending wait with a full initial time-out.
    startStop_.GuardedStart([] {});
    DispatchStep(&Timer::RestartStep, __PRETTY_FUNCTION__);
}

// Leaves a pending wait alone. OnWaitCompleted reads the interval before it calls the handler, so
// a handler that changes 100ms to 500ms still gets 100ms for the next round and 500ms after that.
// Setting an interval on a one-shot timer makes it repeat.
void Timer::SetRepeatInterval(const std::chrono::microseconds& interval) {
    SpinLock lock(spinFlag_);
    repeatInterval_ = interval;
}

// Read when a step arms the timer, so a wait in progress keeps its old time-out until a Restart.
void Timer::SetInitialTimeout(const std::chrono::microseconds& timeout) {
    initialTimeoutMicroseconds_ = timeout.count();
}

void Timer::RegisterTimeoutHandler(const TimeoutHandlerType& handler) {
    // Assigned on the strand because OnWaitCompleted reads the handler there without a lock.
    // shared_from_this needs a timer already owned by a shared pointer, so no handler can be
    // registered from the constructor.
    strand_->Dispatch(
        [weak = std::weak_ptr<Timer>(shared_from_this()), handler] {
            if (auto self = weak.lock()) {
                self->timeoutHandler_ = handler;
            }
        },
        __PRETTY_FUNCTION__);
}

void Timer::RegisterErrorHandler(const ErrorHandlerType& handler) {
    strand_->Dispatch(
        [weak = std::weak_ptr<Timer>(shared_from_this()), handler] {
            if (auto self = weak.lock()) {
                self->errorHandler_ = handler;
            }
        },
        __PRETTY_FUNCTION__);
}

void Timer::RegisterStoppedHandler(const StoppedHandlerType& handler) {
    strand_->Dispatch(
        [weak = std::weak_ptr<Timer>(shared_from_this()), handler] {
            if (auto self = weak.lock()) {
                self->stoppedHandler_ = handler;
            }
        },
        __PRETTY_FUNCTION__);
}

bool Timer::IsStopped() const {
    return !startStop_.IsStarted();
}

void Timer::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_->AddDisposable(std::move(disposable));
}

std::shared_ptr<ITimer> Timer::Unwrap() {
    return shared_from_this();
}

void Timer::SetAndWaitForTimeoutAsync(const std::chrono::microseconds& duration) {
    const auto now = std::chrono::steady_clock::now();
    const auto untilMax =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::time_point::max() - now);
    // Adding a huge duration to now would overflow the clock's counter. With a nanosecond clock,
    // 10^16 microseconds is 10^19 ns, beyond the signed 64-bit limit of about 9.2 * 10^18, so the
    // expiry is capped at the maximum. Comparing against the room left avoids doing the addition
    // first.
    const auto expiry = duration >= untilMax ? std::chrono::steady_clock::time_point::max() : now + duration;
    // Each wait carries the number of its arm. If a first arm takes 1 and a restart takes 2, a
    // late completion carrying 1 no longer matches and is dropped.
    const uint64_t generation = ++armGeneration_;
    // Setting the expiry cancels the pending wait; its completion comes back as operation_aborted.
    waitableTimer_.ExpiresAt(expiry);
    expiryMicroseconds_ = ToMicroseconds(expiry);
    // The pending wait holds its strand weakly: a wait cancelled after the loop has ended stays queued
    // in the loop, and a strong reference there would keep the loop's own service alive for ever.
    waitableTimer_.AsyncWait([weakStrand = std::weak_ptr<threading::Strand>(strand_),
                              weak = std::weak_ptr<Timer>(shared_from_this()),
                              generation](const boost::system::error_code& error) {
        const auto strand = weakStrand.lock();
        if (!strand) {
            return;
        }
        // The completion itself runs outside the strand; the hop is needed before armGeneration_
        // and the handlers may be touched.
        strand->DispatchCallable(
            [weak, generation, error] {
                if (auto self = weak.lock()) {
                    self->OnWaitCompleted(error, generation);
                }
            },
            kWrappedAsyncWaitDescription);
    });
}

void Timer::DispatchStep(void (Timer::*step)(), const char* description) {
    strand_->Dispatch(
        [weak = std::weak_ptr<Timer>(shared_from_this()), step] {
            if (auto self = weak.lock()) {
                ((*self).*step)();
            }
        },
        description);
}

void Timer::StopStep() {
    // Cancel cannot recall a completion that is already queued as a success; the new generation
    // makes OnWaitCompleted ignore it.
    ++armGeneration_;
    waitableTimer_.Cancel();
    // Two tests, since the optional may be unset or may hold an empty function, which would throw
    // when called.
    if (stoppedHandler_ && *stoppedHandler_) {
        (*stoppedHandler_)(shared_from_this());
    }
}

void Timer::ArmStep() {
    // A stop that came in between has the last word.
    if (IsRunning()) {
        SetAndWaitForTimeoutAsync(std::chrono::microseconds(initialTimeoutMicroseconds_.load()));
    }
}

void Timer::RestartStep() {
    if (IsRunning()) {
        SetAndWaitForTimeoutAsync(std::chrono::microseconds(initialTimeoutMicroseconds_.load()));
    }
}

void Timer::OnWaitCompleted(const boost::system::error_code& error, uint64_t generation) {
    // A completion that a later arm, restart or stop superseded (it may have expired just before
    // being cancelled) must not call the handler.
    if (generation != armGeneration_) {
        return;
    }
    auto self = shared_from_this();
    if (error) {
        if (error == boost::asio::error::operation_aborted) {
            return;
        }
        // End of file goes through Stop, so the stopped handler runs and the error handler does
        // not.
        if (error == boost::asio::error::eof) {
            Stop();
            return;
        }
        TAVRIN_CHECK(static_cast<bool>(errorHandler_), "Error handler needs to not be null");
        errorHandler_(error.value(), error.message(), self);
        // Comes after the error handler, which therefore still finds the timer running and can
        // call Stop itself to have the stopped handler called as well.
        StopTransition();
        return;
    }
    // Stop clears the flags before its step reaches the strand, so an expiry can get here with a
    // matching generation although the timer is already stopped.
    if (!IsRunning()) {
        return;
    }
    const auto repeatInterval = ReadRepeatInterval();
    if (!repeatInterval) {
        // A one-shot timer is stopped before its handler runs, so the handler sees it as stopped
        // and may call Start to arm it again. Doing this afterwards would undo such a start.
        StopTransition();
    }
    TAVRIN_CHECK(static_cast<bool>(timeoutHandler_), "Timeout handler needs to not be null");
    timeoutHandler_(self);
    // The handler may have stopped the timer, or restarted it, which armed it anew.
    if (repeatInterval && IsRunning() && generation == armGeneration_) {
        SetAndWaitForTimeoutAsync(*repeatInterval);
    }
}

void Timer::StopTransition() {
    startStop_.GuardedStop([] {});
}

// Accepts a start still in progress, whereas IsStopped looks at the started flag alone.
bool Timer::IsRunning() const {
    return startStop_.IsStarting() || startStop_.IsStarted();
}

boost::optional<std::chrono::microseconds> Timer::ReadRepeatInterval() const {
    SpinLock lock(spinFlag_);
    return repeatInterval_;
}

}  // namespace environment
}  // namespace tavrin
