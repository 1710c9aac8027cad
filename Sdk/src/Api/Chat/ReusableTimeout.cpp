#include "Api/Chat/ReusableTimeout.h"

#include <exception>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

namespace {

constexpr const char* kReusableTimeoutArmDescription = "void tavrin::sdk::api::chat::ReusableTimeout::TryArm()";
constexpr const char* kReusableTimeoutStopDescription = "void tavrin::sdk::api::chat::ReusableTimeout::StopFor()";
constexpr const char* kReusableTimeoutReleaseDescription =
    "tavrin::sdk::api::chat::ReusableTimeout::~ReusableTimeout()";

}  // namespace

ReusableTimeout::Attempt::Attempt(std::weak_ptr<ReusableTimeout> owner, std::shared_ptr<std::atomic<bool>> timerBusy,
                                  std::function<void()> onTimeout)
    : owner_(std::move(owner)), timerBusy_(std::move(timerBusy)), onTimeout_(std::move(onTimeout)) {}

bool ReusableTimeout::Attempt::TryTake() {
    if (taken_.exchange(true)) {
        return false;
    }
    onTimeout_ = nullptr;
    timerBusy_->store(false);
    if (const auto owner = owner_.lock()) {
        owner->StopFor(shared_from_this());
    }
    return true;
}

bool ReusableTimeout::Attempt::TryTakeForTimeout(std::function<void()>* onTimeout) {
    if (taken_.exchange(true)) {
        return false;
    }
    *onTimeout = std::move(onTimeout_);
    timerBusy_->store(false);
    return true;
}

ReusableTimeout::ReusableTimeout(std::shared_ptr<network::ITimerFactory> timerFactory,
                                 const std::chrono::milliseconds& timeout)
    : timerFactory_(std::move(timerFactory)), timeout_(timeout), busy_(std::make_shared<std::atomic<bool>>(false)) {}

ReusableTimeout::~ReusableTimeout() {
    if (!timer_) {
        return;
    }
    timer_->Stop();
    // The timer goes on its own thread, behind the steps already queued there, rather than on whatever thread
    // this object goes: its release then completes before the timer's loop can stop.
    try {
        timer_->Dispatch([timer = timer_] { timer->Stop(); }, kReusableTimeoutReleaseDescription);
    } catch (...) {
        // Released here instead.
    }
}

std::shared_ptr<ReusableTimeout::Attempt> ReusableTimeout::TryArm(std::function<void()> onTimeout) {
    if (busy_->exchange(true)) {
        return nullptr;
    }
    try {
        if (!timer_) {
            timer_ = timerFactory_->CreateTimer(std::chrono::duration_cast<std::chrono::microseconds>(timeout_), "");
            timer_->RegisterTimeoutHandler([weakSelf = std::weak_ptr<ReusableTimeout>(shared_from_this())](
                                               const std::shared_ptr<environment::ITimer>&) {
                if (const auto self = weakSelf.lock()) {
                    self->OnTimeout();
                }
            });
        }
        auto attempt = std::make_shared<Attempt>(weak_from_this(), busy_, std::move(onTimeout));
        // The attempt becomes the current one and the timer is re-armed in one step on the timer's thread:
        // a wait for an earlier attempt that ends before the step still finds that attempt, and one that ends
        // after it is superseded by the re-arming and never reaches the handler.
        // Only the attempt is held by the step: a step still queued when this object goes keeps neither it nor
        // its timer alive.
        timer_->Dispatch(
            [weakSelf = std::weak_ptr<ReusableTimeout>(shared_from_this()), attempt] {
                if (const auto self = weakSelf.lock()) {
                    self->current_ = attempt;
                    self->timer_->Restart();
                }
            },
            kReusableTimeoutArmDescription);
        return attempt;
    } catch (...) {
        busy_->store(false);
        throw;
    }
}

void ReusableTimeout::StopFor(const std::shared_ptr<Attempt>& attempt) {
    // On the timer's thread, where the current attempt is known: an arming for a later attempt may have come first.
    try {
        timer_->Dispatch(
            [weakSelf = weak_from_this(), attempt] {
                const auto self = weakSelf.lock();
                if (self && self->current_ == attempt) {
                    self->current_.reset();
                    self->timer_->Stop();
                }
            },
            kReusableTimeoutStopDescription);
    } catch (const std::exception&) {
        // The wait lapses instead; its attempt is taken already.
    }
}

void ReusableTimeout::OnTimeout() {
    const std::shared_ptr<Attempt> attempt = std::move(current_);
    std::function<void()> work;
    if (attempt && attempt->TryTakeForTimeout(&work) && work) {
        work();
    }
}

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
