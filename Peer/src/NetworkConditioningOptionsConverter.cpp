#include "Peer/NetworkConditioningOptionsConverter.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace tavrin {
namespace peer {
namespace {

using Options = NetworkConditioningCommandLineOptions::Options;
using Record = network::InstrumentedSocketOptions;

template <typename T>
std::optional<T> ToStd(const boost::optional<T>& value) {
    return value ? std::optional<T>(*value) : std::nullopt;
}

// Unsigned milliseconds as a duration; a count beyond its range is held at the largest one.
std::optional<std::chrono::milliseconds> Milliseconds(const boost::optional<uint64_t>& value) {
    if (!value) {
        return std::nullopt;
    }
    const auto largest = static_cast<uint64_t>(std::numeric_limits<std::chrono::milliseconds::rep>::max());
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(std::min(*value, largest)));
}

template <typename From, typename To, typename Convert>
void Set(const boost::optional<From>& from, std::optional<To>* to, Convert convert) {
    if (from && !*to) {
        *to = convert(*from);
    }
}

Record::Loss ToLoss(const NetworkConditioningCommandLineOptions::OverallLoss& loss) {
    return {ToStd(loss.first), ToStd(loss.second)};
}

Record::OutOfOrder ToOutOfOrder(const NetworkConditioningCommandLineOptions::OutOfOrder& outOfOrder) {
    return {ToStd(outOfOrder.first), ToStd(outOfOrder.second)};
}

Record::Throughput ToThroughput(const NetworkConditioningCommandLineOptions::Throughput& throughput) {
    return {ToStd(throughput.first), Milliseconds(throughput.second)};
}

Record::BurstLatency ToBurstLatency(const NetworkConditioningCommandLineOptions::BurstLatency& latency) {
    return {Milliseconds(std::get<0>(latency)), Milliseconds(std::get<1>(latency)), Milliseconds(std::get<2>(latency))};
}

template <typename T>
T Same(const T& value) {
    return value;
}

}  // namespace

network::InstrumentedSocketOptions NetworkConditioningOptionsConverter::Complete(
    network::InstrumentedSocketOptions record, const NetworkConditioningCommandLineOptions::Options& options) {
    Set(options.rtpLossRateIn, &record.incomingRtpLossRate, Same<float>);
    Set(options.rtcpLossRateIn, &record.incomingRtcpLossRate, Same<float>);
    Set(options.rtpLossRateOut, &record.outgoingRtpLossRate, Same<float>);
    Set(options.rtcpLossRateOut, &record.outgoingRtcpLossRate, Same<float>);
    Set(options.overallLossIn, &record.incomingLoss, ToLoss);
    Set(options.overallLossOut, &record.outgoingLoss, ToLoss);
    Set(options.outOfOrderIn, &record.incomingOutOfOrder, ToOutOfOrder);
    Set(options.outOfOrderOut, &record.outgoingOutOfOrder, ToOutOfOrder);
    Set(options.throughputIn, &record.incomingThroughput, ToThroughput);
    Set(options.throughputOut, &record.outgoingThroughput, ToThroughput);
    Set(options.overallDelayIn, &record.incomingDelay, Same<std::chrono::milliseconds>);
    Set(options.overallDelayOut, &record.outgoingDelay, Same<std::chrono::milliseconds>);
    Set(options.overallDelayUdpIn, &record.incomingUdpDelay, Same<std::chrono::milliseconds>);
    Set(options.overallDelayUdpOut, &record.outgoingUdpDelay, Same<std::chrono::milliseconds>);
    Set(options.overallDelayTcpIn, &record.incomingTcpDelay, Same<std::chrono::milliseconds>);
    Set(options.overallDelayTcpOut, &record.outgoingTcpDelay, Same<std::chrono::milliseconds>);
    Set(options.burstLatencyIn, &record.incomingBurstLatency, ToBurstLatency);
    Set(options.burstLatencyOut, &record.outgoingBurstLatency, ToBurstLatency);
    Set(options.burstLatencyUdpIn, &record.incomingUdpBurstLatency, ToBurstLatency);
    Set(options.burstLatencyUdpOut, &record.outgoingUdpBurstLatency, ToBurstLatency);
    Set(options.burstLatencyTcpIn, &record.incomingTcpBurstLatency, ToBurstLatency);
    Set(options.burstLatencyTcpOut, &record.outgoingTcpBurstLatency, ToBurstLatency);
    return record;
}

}  // namespace peer
}  // namespace tavrin
