#pragma once

#include "Common/Environment/ICommandLineOptions.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace tavrin {
namespace environment {
class CommandLineOptionsDescriptionBuilder;
}  // namespace environment

namespace peer {

// The "Network Conditioning Options" group: impairments of the process's own traffic for tests (loss,
// reordering, a throughput cap, delays and latency bursts, per direction), read into one record.
class NetworkConditioningCommandLineOptions : public environment::ICommandLineOptions {
public:
    // Drop rate in [0, 1] and the number of consecutive datagrams each drop takes.
    using OverallLoss = std::pair<boost::optional<float>, boost::optional<uint32_t>>;
    // Rate of reordered packets and their maximum delay in milliseconds.
    using OutOfOrder = std::pair<boost::optional<float>, boost::optional<uint32_t>>;
    // Bits per second and the maximum delay in milliseconds before a datagram is dropped.
    using Throughput = std::pair<boost::optional<float>, boost::optional<uint64_t>>;
    // Delay, interval and duration, in milliseconds.
    using BurstLatency = std::tuple<boost::optional<uint64_t>, boost::optional<uint64_t>, boost::optional<uint64_t>>;

    struct Options {
        boost::optional<float> rtpLossRateIn;
        boost::optional<float> rtcpLossRateIn;
        boost::optional<float> rtpLossRateOut;
        boost::optional<float> rtcpLossRateOut;
        boost::optional<OverallLoss> overallLossIn;
        boost::optional<OverallLoss> overallLossOut;
        boost::optional<OutOfOrder> outOfOrderIn;
        boost::optional<OutOfOrder> outOfOrderOut;
        boost::optional<Throughput> throughputIn;
        boost::optional<Throughput> throughputOut;
        boost::optional<std::chrono::milliseconds> overallDelayIn;
        boost::optional<std::chrono::milliseconds> overallDelayOut;
        boost::optional<std::chrono::milliseconds> overallDelayUdpIn;
        boost::optional<std::chrono::milliseconds> overallDelayUdpOut;
        boost::optional<std::chrono::milliseconds> overallDelayTcpIn;
        boost::optional<std::chrono::milliseconds> overallDelayTcpOut;
        boost::optional<BurstLatency> burstLatencyIn;
        boost::optional<BurstLatency> burstLatencyOut;
        boost::optional<BurstLatency> burstLatencyUdpIn;
        boost::optional<BurstLatency> burstLatencyUdpOut;
        boost::optional<BurstLatency> burstLatencyTcpIn;
        boost::optional<BurstLatency> burstLatencyTcpOut;

        // Whether any impairment is asked for.
        bool IsAnySet() const;
    };

    static constexpr const char* kIncomingOverallDelay = "overall-delay-in";
    static constexpr const char* kOutgoingOverallDelay = "overall-delay-out";
    static constexpr const char* kIncomingBurstLatency = "burst-latency-in";
    static constexpr const char* kOutgoingBurstLatency = "burst-latency-out";

    // Replaces the process's record with an empty one; a record handed out earlier keeps its values.
    explicit NetworkConditioningCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override;
    // Drops zero RTP and RTCP loss rates; refuses a general delay or burst latency given together with
    // a UDP- or TCP-specific one of its direction.
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;

    std::shared_ptr<const Options> GetOptions() const;

    static bool TryReadLossRate(const std::string& text, float* value, std::string* error);
    static bool TryWriteLossRate(const float& value, std::string* text, std::string* error);
    static bool TryReadOverallLossRate(const std::string& text, OverallLoss* value, std::string* error);
    static bool TryWriteOverallLossRate(const OverallLoss& value, std::string* text, std::string* error);
    static bool TryReadOutOfOrder(const std::string& text, OutOfOrder* value, std::string* error);
    static bool TryWriteOutOfOrder(const OutOfOrder& value, std::string* text, std::string* error);
    static bool TryReadThroughput(const std::string& text, Throughput* value, std::string* error);
    static bool TryWriteThroughput(const Throughput& value, std::string* text, std::string* error);
    static bool TryReadBurstLatency(const std::string& text, BurstLatency* value, std::string* error);
    static bool TryWriteBurstLatency(const BurstLatency& value, std::string* text, std::string* error);

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace peer
}  // namespace tavrin
