#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/Generic/Filter.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Holds each sender report back for a fixed delay (a derived stream's playout buffer). There is no
// timer: reports whose time has come are passed on, oldest first, when the next one arrives. Past
// 1000 held reports the oldest is passed on and the rest dropped, with a warning.
class RtcpSenderReportDelayFilter final
    : public pipeline::generic::Filter<const std::shared_ptr<RtcpSenderReportPacket>> {
public:
    static constexpr size_t kMaximumQueueSize = 1000;

    RtcpSenderReportDelayFilter(const std::shared_ptr<logging::Logger>& logger,
                                const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                std::chrono::milliseconds delay);

    void Apply(const std::shared_ptr<RtcpSenderReportPacket>& packet) override;

private:
    struct Data {
        std::shared_ptr<RtcpSenderReportPacket> packet;
        // Microseconds on the time provider's steady clock.
        int64_t releaseTime;
    };

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::chrono::milliseconds delay_;
    std::deque<Data> queue_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
