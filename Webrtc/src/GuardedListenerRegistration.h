#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace webrtc {

// A listener registration that is silenced the moment its last handle is disposed: the event
// handler may still hold the listener in a snapshot of a trigger under way, and without the guard
// would call it after its disposal returned. Silenced listeners report themselves gone, so the
// handler also drops them.
class GuardedListenerRegistration final : public disposable::IDisposable {
public:
    template <typename... Args>
    static std::unique_ptr<disposable::IDisposable> Add(
        event::EventHandler<Args...>& handler,
        const typename event::EventHandler<Args...>::InternalDelegateType& listener, std::string&& description) {
        auto guard = std::make_shared<Guard>();
        auto registration = handler.AddListener(
            [guard, listener](Args... args) -> bool {
                if (!guard->active.load(std::memory_order_acquire)) {
                    return false;
                }
                return listener(std::forward<Args>(args)...);
            },
            std::move(description));
        return std::unique_ptr<disposable::IDisposable>(
            new GuardedListenerRegistration(std::move(guard), std::move(registration)));
    }

    ~GuardedListenerRegistration() override { Dispose(); }

    std::unique_ptr<disposable::IDisposable> Clone() const override {
        if (disposed_) {
            return std::unique_ptr<disposable::IDisposable>(new GuardedListenerRegistration(guard_, nullptr));
        }
        return std::unique_ptr<disposable::IDisposable>(
            new GuardedListenerRegistration(guard_, registration_ ? registration_->Clone() : nullptr));
    }

    void Dispose() override {
        if (disposed_) {
            return;
        }
        disposed_ = true;
        if (guard_->handles.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            guard_->active.store(false, std::memory_order_release);
        }
        if (registration_) {
            registration_->Dispose();
        }
    }

private:
    struct Guard {
        std::atomic<bool> active{true};
        std::atomic<uint32_t> handles{0};
    };

    GuardedListenerRegistration(std::shared_ptr<Guard> guard, std::unique_ptr<disposable::IDisposable> registration)
        : guard_(std::move(guard)), registration_(std::move(registration)) {
        if (registration_) {
            guard_->handles.fetch_add(1, std::memory_order_acq_rel);
        } else {
            disposed_ = true;
        }
    }

    const std::shared_ptr<Guard> guard_;
    std::unique_ptr<disposable::IDisposable> registration_;
    bool disposed_ = false;
};

}  // namespace webrtc
}  // namespace tavrin
