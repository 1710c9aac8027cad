#pragma once

#include "Protocol/BitRate/IBitRateControllerEventHandler.h"
#include "Protocol/Rtcp/IBitRateLimitationMonitor.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Reports every bit-rate change of a controller to the stream's limitation monitor.
class BitRateLimitationMonitorBitRateControllerEventHandler final : public bitrate::IBitRateControllerEventHandler {
public:
    explicit BitRateLimitationMonitorBitRateControllerEventHandler(std::shared_ptr<IBitRateLimitationMonitor> monitor)
        : monitor_(std::move(monitor)) {}

    void HandleBitRateChange(const bitrate::BitRateSource& source, uint64_t bitsPerSecond) override {
        monitor_->ReportBitRateLimitationStatus(source, bitsPerSecond);
    }

private:
    const std::shared_ptr<IBitRateLimitationMonitor> monitor_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
