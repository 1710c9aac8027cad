#pragma once

#include "Common/Observable/IObservable.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace observable {

// Waits synchronously for the first event of an observable. Must not be called on a thread the source needs
// for its delivery.
template <typename ObservableType, typename ErrorType>
class BlockingObservable {
public:
    static constexpr int64_t kWaitSeconds = 4;

    explicit BlockingObservable(std::shared_ptr<IObservable<ObservableType, ErrorType>> source)
        : source_(std::move(source)) {}

    // True when a first value (given to onValue) or an error (given to onError) arrived within 4 seconds; false
    // on time-out or completion without a value. The callables run on the source's delivering thread.
    template <typename OnValue, typename OnError>
    bool TryGetFirstOrError(OnValue&& onValue, OnError&& onError) const {
        const auto source = source_->shared_from_this();
        const auto signal = std::make_shared<Signal>();
        const auto done = std::make_shared<std::atomic<bool>>(false);
        std::unique_ptr<disposable::IDisposable> subscription = source->Subscribe(Subscriber<ObservableType, ErrorType>(
            [signal, done, onValue = std::forward<OnValue>(onValue)](const ObservableType& value) {
                if (!done->exchange(true)) {
                    onValue(value);
                    signal->Set();
                }
            },
            [signal] { signal->Set(); },
            [signal, done, onError = std::forward<OnError>(onError)](const ErrorType& error) {
                done->store(true);
                onError(error);
                signal->Set();
            }));
        signal->WaitFor(std::chrono::seconds(kWaitSeconds));
        subscription.reset();
        return done->load();
    }

private:
    struct Signal {
        std::mutex mutex;
        std::condition_variable changed;
        bool set = false;

        void Set() {
            {
                std::lock_guard<std::mutex> lock(mutex);
                set = true;
            }
            changed.notify_all();
        }

        void WaitFor(std::chrono::seconds limit) {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, limit, [this] { return set; });
        }
    };

    const std::shared_ptr<IObservable<ObservableType, ErrorType>> source_;
};

}  // namespace observable
}  // namespace tavrin
