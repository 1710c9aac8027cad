#pragma once

#include "Api/Kovra/IOverrideStrategy.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ISubject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The newest override wins: releasing it lifts the override altogether, even while older handles live, and
// releasing an older one changes nothing. Publishing a value and numbering it happen under one lock, as do
// the comparison and the withdrawal, so concurrent overrides and releases always leave the newest value in
// force or none. Must be owned by a shared pointer; any thread may use it.
template <typename T>
class LastInWinsOverrideStrategy : public IOverrideStrategy<T>,
                                   public std::enable_shared_from_this<LastInWinsOverrideStrategy<T>> {
public:
    // The subject should be a behaviour subject without an initial value, so that late subscribers see the
    // override in force.
    LastInWinsOverrideStrategy(
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
        std::shared_ptr<observable::ISubject<boost::optional<T>, std::exception>> overrideSubject)
        : disposableFactory_(std::move(disposableFactory)), overrideSubject_(std::move(overrideSubject)) {}

    std::shared_ptr<observable::IObservable<boost::optional<T>, std::exception>> GetObservableOverride()
        const override {
        return overrideSubject_;
    }

    std::unique_ptr<disposable::IDisposable> Override(const T& value) override {
        // Taken first: without a shared owner nothing is published.
        auto self = this->shared_from_this();
        uint64_t generation = 0;
        {
            // Recursive: a subscriber may override or withdraw again from inside the delivery.
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            overrideSubject_->OnNext(boost::optional<T>(value));
            generation = ++overrideGeneration_;
        }
        return disposableFactory_->CreateAllDisposable(
            [self = std::move(self), generation] { self->Withdraw(generation); });
    }

    uint64_t GetOverrideGeneration() const {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return overrideGeneration_;
    }

private:
    void Withdraw(uint64_t generation) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (overrideGeneration_ == generation) {
            overrideSubject_->OnNext(boost::none);
        }
    }

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<observable::ISubject<boost::optional<T>, std::exception>> overrideSubject_;
    uint64_t overrideGeneration_ = 0;
    mutable std::recursive_mutex mutex_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
