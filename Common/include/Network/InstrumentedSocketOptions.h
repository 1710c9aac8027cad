#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace tavrin {
namespace network {

// The network impairments a program's sockets emulate. Rates are fractions (0.05 is five percent),
// throughput is in bits per second; every unset value leaves its impairment off.
struct InstrumentedSocketOptions {
    struct Loss {
        std::optional<float> rate;
        // Packets dropped in a row once a drop starts; one when unset.
        std::optional<uint32_t> packetsAtATime;
    };
    struct OutOfOrder {
        std::optional<float> rate;
        std::optional<uint32_t> maximumDelayMilliseconds;
    };
    struct Throughput {
        std::optional<float> bitsPerSecond;
        std::optional<std::chrono::milliseconds> maximumDelay;
    };
    struct BurstLatency {
        std::optional<std::chrono::milliseconds> delay;
        std::optional<std::chrono::milliseconds> interval;
        std::optional<std::chrono::milliseconds> duration;
    };

    std::optional<float> incomingRtpLossRate;
    std::optional<float> outgoingRtpLossRate;
    std::optional<float> incomingRtcpLossRate;
    std::optional<float> outgoingRtcpLossRate;
    std::optional<Loss> incomingLoss;
    std::optional<Loss> outgoingLoss;
    std::optional<OutOfOrder> incomingOutOfOrder;
    std::optional<OutOfOrder> outgoingOutOfOrder;
    std::optional<Throughput> incomingThroughput;
    std::optional<Throughput> outgoingThroughput;
    std::optional<std::chrono::milliseconds> incomingDelay;
    std::optional<std::chrono::milliseconds> outgoingDelay;
    std::optional<std::chrono::milliseconds> incomingUdpDelay;
    std::optional<std::chrono::milliseconds> outgoingUdpDelay;
    std::optional<std::chrono::milliseconds> incomingTcpDelay;
    std::optional<std::chrono::milliseconds> outgoingTcpDelay;
    std::optional<BurstLatency> incomingBurstLatency;
    std::optional<BurstLatency> outgoingBurstLatency;
    std::optional<BurstLatency> incomingUdpBurstLatency;
    std::optional<BurstLatency> outgoingUdpBurstLatency;
    std::optional<BurstLatency> incomingTcpBurstLatency;
    std::optional<BurstLatency> outgoingTcpBurstLatency;
};

}  // namespace network
}  // namespace tavrin
