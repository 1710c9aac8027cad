#include "Api/Express/IdentifierRegistry.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Environment/ITimer.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/ObservableFactory.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

IdentifierRegistry::IdentifierRegistry(std::shared_ptr<const environment::ITimeProvider> clock,
                                       std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                       std::shared_ptr<const observable::ObservableFactory> observableFactory,
                                       std::shared_ptr<network::ITimerFactory> timerFactory)
    : clock_(std::move(clock)),
      disposableFactory_(std::move(disposableFactory)),
      observableFactory_(std::move(observableFactory)),
      timerFactory_(std::move(timerFactory)),
      changed_(eventHandlerFactory->CreateEventHandler<event::EventHandler<>>()) {}

bool IdentifierRegistry::TryInsert(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!records_.insert(Record{identifier, clock_->GetSteadyClockTimePoint()}).second) {
        return false;
    }
    changed_->Trigger();
    return true;
}

bool IdentifierRegistry::TryRemove(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (records_.get<std::string>().erase(identifier) == 0) {
        return false;
    }
    changed_->Trigger();
    return true;
}

bool IdentifierRegistry::Contains(const std::string& identifier) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_.get<std::string>().count(identifier) != 0;
}

uint64_t IdentifierRegistry::ClearRecordsOlderThan(const std::chrono::milliseconds& maximumAge) {
    std::lock_guard<std::mutex> lock(mutex_);
    const TimePoint now = clock_->GetSteadyClockTimePoint();
    const std::chrono::microseconds limit = maximumAge;
    auto& byTime = records_.get<TimePoint>();
    uint64_t removed = 0;
    auto record = byTime.begin();
    while (record != byTime.end()) {
        const auto age = now - record->insertionTime;
        if (age <= std::chrono::microseconds::zero() || age <= limit) {
            break;
        }
        record = byTime.erase(record);
        ++removed;
    }
    if (removed != 0) {
        changed_->Trigger();
    }
    return removed;
}

uint64_t IdentifierRegistry::ClearAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t removed = records_.size();
    records_.clear();
    if (removed != 0) {
        changed_->Trigger();
    }
    return removed;
}

boost::optional<std::chrono::milliseconds> IdentifierRegistry::TryGetCumulativeRetentionAge() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (records_.empty()) {
        return boost::none;
    }
    return GetCumulativeRetentionAge(clock_->GetSteadyClockTimePoint());
}

std::shared_ptr<observable::IObservable<std::chrono::milliseconds, tavrin::common::RequestStatus>>
IdentifierRegistry::CumulativeRetentionAgeIsBiggerThan(const std::chrono::milliseconds& threshold) const {
    using Age = std::chrono::milliseconds;
    using Subscriber = observable::ISubscriber<Age, tavrin::common::RequestStatus>;
    const std::weak_ptr<const IdentifierRegistry> weakSelf = shared_from_this();
    return observableFactory_->CreateObservable<Age, tavrin::common::RequestStatus>(
        [weakSelf,
         threshold](const std::shared_ptr<Subscriber>& subscriber) -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weakSelf.lock();
            if (!self) {
                return std::make_unique<disposable::NullDisposable>();
            }
            std::unique_lock<std::mutex> lock(self->mutex_);
            if (self->records_.empty()) {
                lock.unlock();
                subscriber->OnCompleted();
                return std::make_unique<disposable::NullDisposable>();
            }
            const Age age = self->GetCumulativeRetentionAge(self->clock_->GetSteadyClockTimePoint());
            const auto count = static_cast<int64_t>(self->records_.size());
            lock.unlock();
            // With n records the sum grows by n ms per millisecond: below n ms away, it is as good as reached.
            if (age >= threshold || (threshold - age).count() < count) {
                subscriber->OnNext(age);
                subscriber->OnCompleted();
                return std::make_unique<disposable::NullDisposable>();
            }

            const std::shared_ptr<environment::ITimer> timer =
                self->timerFactory_->CreateTimer(std::chrono::microseconds(Age((threshold - age).count() / count)), "");
            const std::weak_ptr<environment::ITimer> weakTimer = timer;
            // Runs inside the changing operation, which holds the mutex.
            const std::shared_ptr<disposable::IDisposable> listener = self->changed_->AddListener(
                [weakSelf, weakTimer, threshold]() {
                    const auto registry = weakSelf.lock();
                    const auto changedTimer = weakTimer.lock();
                    if (!registry || !changedTimer) {
                        return false;
                    }
                    changedTimer->SetInitialTimeout(registry->GetRemainingWait(threshold));
                    changedTimer->Restart();
                    return true;
                },
                "");
            timer->RegisterTimeoutHandler(
                [weakSelf, subscriber, listener](const std::shared_ptr<environment::ITimer>&) {
                    const auto registry = weakSelf.lock();
                    if (!registry) {
                        return;
                    }
                    Age reached(0);
                    {
                        std::lock_guard<std::mutex> handlerLock(registry->mutex_);
                        if (!registry->records_.empty()) {
                            reached = registry->GetCumulativeRetentionAge(registry->clock_->GetSteadyClockTimePoint());
                        }
                    }
                    subscriber->OnNext(reached);
                    subscriber->OnCompleted();
                });
            timer->Start();
            return self->disposableFactory_->CreateAllDisposable([timer, subscriber] {
                timer->Stop();
                subscriber->OnCompleted();
            });
        });
}

std::chrono::milliseconds IdentifierRegistry::GetCumulativeRetentionAge(const TimePoint& now) const {
    int64_t sum = 0;
    for (const auto& record : records_) {
        if (record.insertionTime < now) {
            sum += std::chrono::duration_cast<std::chrono::milliseconds>(now - record.insertionTime).count();
        }
    }
    return std::chrono::milliseconds(sum);
}

std::chrono::milliseconds IdentifierRegistry::GetRemainingWait(const std::chrono::milliseconds& threshold) const {
    const auto count = static_cast<int64_t>(records_.size());
    const auto age = GetCumulativeRetentionAge(clock_->GetSteadyClockTimePoint());
    if (count == 0 || age >= threshold) {
        return std::chrono::milliseconds(0);
    }
    return std::chrono::milliseconds((threshold - age).count() / count);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
