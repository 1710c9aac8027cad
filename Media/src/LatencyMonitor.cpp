/*
 * Adds up the latest latencies of several sources and publishes the total whenever one of them
 * changes. AddSource gives a source its own slot, and its subscription reports into that slot
 * through State::OnLatency. State is shared with the callbacks by weak pointer, so a late report
 * after destruction is ignored.
 */
#include "Media/LatencyMonitor.h"

#include "Common/Observable/ObservableFactory.h"

#include <numeric>

namespace tavrin {
namespace media {

LatencyMonitor::LatencyMonitor(const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                               const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/)
    : latencySubject_(observableFactory->CreateBehaviorSubject<std::chrono::milliseconds, std::exception>()),
      state_(std::make_shared<State>()) {
    state_->subject = latencySubject_;
}

LatencyMonitor::~LatencyMonitor() {
    subscriptions_.Dispose();
}

void LatencyMonitor::AddSource(const std::shared_ptr<LatencyObservable>& source) {
    size_t index = 0;
    {
        // The slot must exist before Subscribe, which may deliver a value at once. The lock must
        // be gone by then too, because OnLatency takes the same mutex.
        std::lock_guard<std::mutex> lock(state_->mutex);
        index = state_->sourceLatencies.size();
        state_->sourceLatencies.push_back(0);
    }
    const std::weak_ptr<State> state = state_;
    subscriptions_.AddDisposable(
        source->Subscribe(LatencyObservable::SubscriberType([state, index](const std::chrono::milliseconds& latency) {
            if (const auto alive = state.lock()) {
                alive->OnLatency(index, latency.count());
            }
        })));
}

void LatencyMonitor::State::OnLatency(size_t source, int64_t latency) {
    int64_t sum = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Repeated values publish nothing. Since slots start at 0, a source whose first report is
        // 0 is silent as well.
        if (sourceLatencies[source] == latency) {
            return;
        }
        sourceLatencies[source] = latency;
        // With slots 20 and 30 the total is 50; when the second source reports 45, it becomes 65.
        sum = std::accumulate(sourceLatencies.begin(), sourceLatencies.end(), int64_t{0});
    }
    currentLatency.store(sum);
    // Published outside the mutex, so a subscriber may call AddSource without deadlock.
    subject->OnNext(std::chrono::milliseconds(sum));
}

void LatencyMonitor::Print(std::ostream* stream) const {
    *stream << "LatencyMonitor[CurrentLatency=" << state_->currentLatency.load() << "ms]";
}

}  // namespace media
}  // namespace tavrin
