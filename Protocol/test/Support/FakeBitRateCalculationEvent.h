#pragma once

#include "Protocol/BitRate/IBitRateCalculationEvent.h"

#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// The RTCP side's calculation event as a test drives it: Trigger calls the listeners in order and
// drops those that return false, as the real event does.
class FakeBitRateCalculationEvent : public bitrate::IBitRateCalculationEvent {
public:
    std::unique_ptr<disposable::IDisposable> RegisterBitRateCalculationEventHandler(const Listener& listener) override {
        auto slot = std::make_shared<Listener>(listener);
        listeners_.push_back(slot);
        return std::make_unique<Registration>(slot);
    }

    void Trigger(const BitRateCalculationData& data) {
        for (auto it = listeners_.begin(); it != listeners_.end();) {
            const std::shared_ptr<Listener> listener = *it;
            if (*listener && !(*listener)(data)) {
                it = listeners_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Listeners neither dropped nor disposed.
    size_t LiveListenerCount() const {
        size_t count = 0;
        for (const auto& listener : listeners_) {
            count += *listener ? 1 : 0;
        }
        return count;
    }

private:
    class Registration : public disposable::IDisposable {
    public:
        explicit Registration(std::weak_ptr<Listener> slot) : slot_(std::move(slot)) {}
        ~Registration() override { Dispose(); }
        std::unique_ptr<disposable::IDisposable> Clone() const override {
            return std::make_unique<Registration>(slot_);
        }
        void Dispose() override {
            if (const auto slot = slot_.lock()) {
                *slot = nullptr;
            }
        }

    private:
        std::weak_ptr<Listener> slot_;
    };

    std::vector<std::shared_ptr<Listener>> listeners_;
};

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
