#pragma once

#include "Media/ILatencyMonitor.h"

#include "Common/Observable/ISubject.h"

#include <utility>

namespace tavrin {
namespace media {

// Measures nothing: its latency observable never delivers a value.
class NullLatencyMonitor final : public ILatencyMonitor {
public:
    explicit NullLatencyMonitor(
        std::shared_ptr<observable::ISubject<std::chrono::milliseconds, std::exception>> neverFed)
        : neverFed_(std::move(neverFed)) {}

    void AddSource(const std::shared_ptr<LatencyObservable>& /*source*/) override {}
    std::shared_ptr<LatencyObservable> GetLatency() const override { return neverFed_; }
    void Print(std::ostream* stream) const override { *stream << "NullLatencyMonitor[]"; }

private:
    const std::shared_ptr<observable::ISubject<std::chrono::milliseconds, std::exception>> neverFed_;
};

}  // namespace media
}  // namespace tavrin
