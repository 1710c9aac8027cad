#pragma once

#include "Common/Observable/IObservable.h"

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace media {

// Measures the latency of a media pipeline.
class ILatencyMonitor {
public:
    virtual ~ILatencyMonitor() = default;

    virtual std::shared_ptr<observable::IObservable<std::chrono::milliseconds, std::exception>> GetLatency() const = 0;
};

}  // namespace media
}  // namespace tavrin
