#pragma once

#include "Media/ILatencyMonitor.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Observable/ISubject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {

// Publishes the sum of its sources' latest latencies whenever one of them changes; sources may
// deliver on any thread.
class LatencyMonitor final : public ILatencyMonitor, public std::enable_shared_from_this<LatencyMonitor> {
public:
    LatencyMonitor(const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);
    ~LatencyMonitor() override;

    void AddSource(const std::shared_ptr<LatencyObservable>& source) override;
    std::shared_ptr<LatencyObservable> GetLatency() const override { return latencySubject_; }
    void Print(std::ostream* stream) const override;

private:
    // Shared with the subscriptions, which may outlive a call in flight.
    struct State {
        std::shared_ptr<observable::ISubject<std::chrono::milliseconds, std::exception>> subject;
        std::atomic<int64_t> currentLatency{0};
        std::mutex mutex;
        std::vector<int64_t> sourceLatencies;
        void OnLatency(size_t source, int64_t latency);
    };

    const std::shared_ptr<observable::ISubject<std::chrono::milliseconds, std::exception>> latencySubject_;
    const std::shared_ptr<State> state_;
    disposable::DisposableList subscriptions_;
};

}  // namespace media
}  // namespace tavrin
