#include "Webrtc/InstrumentedSocketOptionsToDropStrategies.h"

#include "Webrtc/RtcpDispatchDecoratorStrategy.h"
#include "Webrtc/RtpDispatchDecoratorStrategy.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Network/BurstLatencyDispatchStrategy.h"
#include "Common/Network/CompositeDispatchStrategyBuilder.h"
#include "Common/Network/DelayDispatchStrategy.h"
#include "Common/Network/OutOfOrderDispatchStrategy.h"
#include "Common/Network/SuccessiveDispatchStrategy.h"
#include "Common/Network/ThroughputDispatchStrategy.h"
#include "Common/Random/RandomFloatGenerator.h"
#include "Common/Random/RandomNumberGeneratorFactory.h"

#include <string>

namespace tavrin {
namespace webrtc {

namespace {

using Builder = network::CompositeDispatchStrategyBuilder;
using Options = network::InstrumentedSocketOptions;

std::shared_ptr<network::IDispatchingStrategy> Drops(const std::shared_ptr<random::IRandomFloatGenerator>& generator,
                                                     float rate, uint32_t count) {
    return std::make_shared<network::SuccessiveDispatchStrategy>(generator, rate, count);
}

void AddDelay(const std::shared_ptr<logging::Logger>& logger, const char* label,
              const std::optional<std::chrono::milliseconds>& delay, Builder* udp, Builder* tcp) {
    if (!delay) {
        return;
    }
    TAVRIN_LOG(logger, Info) << label << " set to [" << delay->count() << "ms"
                             << "]";
    if (udp) {
        udp->WithStrategy(std::make_shared<network::DelayDispatchStrategy>(*delay));
    }
    if (tcp) {
        tcp->WithStrategy(std::make_shared<network::DelayDispatchStrategy>(*delay));
    }
}

void AddBurstLatency(const std::shared_ptr<logging::Logger>& logger, const char* label,
                     const std::optional<Options::BurstLatency>& burst,
                     const std::shared_ptr<environment::ITimeProvider>& timeProvider, Builder* udp, Builder* tcp) {
    if (!burst || !burst->delay || !burst->interval || !burst->duration) {
        return;
    }
    TAVRIN_LOG(logger, Info) << label << " burstLatency set to [" << burst->delay->count() << "ms"
                             << "] delay with interval of [" << burst->interval->count() << "ms"
                             << "] and [" << burst->duration->count() << "ms"
                             << "] duration";
    for (Builder* builder : {udp, tcp}) {
        if (builder) {
            builder->WithStrategy(std::make_shared<network::BurstLatencyDispatchStrategy>(
                *burst->delay, *burst->interval, *burst->duration, timeProvider));
        }
    }
}

}  // namespace

network::DropStrategies InstrumentedSocketOptionsToDropStrategies::ConvertSocketOptionsToDropStrategies(
    const network::InstrumentedSocketOptions& options, const std::shared_ptr<logging::Logger>& logger) const {
    const random::RandomNumberGeneratorFactory generators;
    const std::shared_ptr<random::IRandomFloatGenerator> first = generators.CreateRandomFloatGenerator(0.0f, 1.0f);
    const std::shared_ptr<environment::ITimeProvider> timeProvider = std::make_shared<environment::TimeProvider>();
    Builder incomingUdp;
    Builder outgoingUdp;
    Builder incomingTcp;
    Builder outgoingTcp;

    const struct {
        const std::optional<float>& rate;
        bool rtp;
        const char* label;
        Builder* builder;
    } classLosses[] = {
        {options.incomingRtpLossRate, true, "Incoming RTP", &incomingUdp},
        {options.outgoingRtpLossRate, true, "Outgoing RTP", &outgoingUdp},
        {options.incomingRtcpLossRate, false, "Incoming RTCP", &incomingUdp},
        {options.outgoingRtcpLossRate, false, "Outgoing RTCP", &outgoingUdp},
    };
    for (const auto& loss : classLosses) {
        if (!loss.rate) {
            continue;
        }
        TAVRIN_LOG(logger, Info) << loss.label << " drop rate set to [" << *loss.rate * 100 << "%]";
        const auto drops = Drops(first, *loss.rate, 1);
        if (loss.rtp) {
            loss.builder->WithStrategy(std::make_shared<RtpDispatchDecoratorStrategy>(drops));
        } else {
            loss.builder->WithStrategy(std::make_shared<RtcpDispatchDecoratorStrategy>(drops));
        }
    }

    const struct {
        const std::optional<Options::Loss>& loss;
        const char* label;
        Builder* builder;
    } losses[] = {{options.incomingLoss, "Incoming", &incomingUdp}, {options.outgoingLoss, "Outgoing", &outgoingUdp}};
    for (const auto& entry : losses) {
        if (!entry.loss || !entry.loss->rate) {
            continue;
        }
        const uint32_t count = entry.loss->packetsAtATime.value_or(1);
        TAVRIN_LOG(logger, Info) << entry.label << " drop rate set to [" << *entry.loss->rate * 100 << "%] Dropping ["
                                 << count << "] packet(s) at a time.";
        entry.builder->WithStrategy(Drops(first, *entry.loss->rate, count));
    }

    const std::shared_ptr<random::IRandomFloatGenerator> second = generators.CreateRandomFloatGenerator(0.0f, 1.0f);
    const struct {
        const std::optional<Options::OutOfOrder>& outOfOrder;
        const char* label;
        Builder* builder;
    } reorders[] = {{options.incomingOutOfOrder, "Incoming", &incomingUdp},
                    {options.outgoingOutOfOrder, "Outgoing", &outgoingUdp}};
    for (const auto& entry : reorders) {
        if (!entry.outOfOrder || !entry.outOfOrder->rate || !entry.outOfOrder->maximumDelayMilliseconds) {
            continue;
        }
        const std::chrono::milliseconds maximum(*entry.outOfOrder->maximumDelayMilliseconds);
        TAVRIN_LOG(logger, Info) << entry.label << " out of order rate set to [" << *entry.outOfOrder->rate * 100
                                 << "%] Maximum delay set to [" << maximum.count() << "ms"
                                 << "]";
        entry.builder->WithStrategy(
            std::make_shared<RtpDispatchDecoratorStrategy>(std::make_shared<network::OutOfOrderDispatchStrategy>(
                first, second, *entry.outOfOrder->rate, maximum, logger)));
    }

    const struct {
        const std::optional<Options::Throughput>& throughput;
        const char* label;
        Builder* builder;
    } throughputs[] = {{options.incomingThroughput, "Incoming", &incomingUdp},
                       {options.outgoingThroughput, "Outgoing", &outgoingUdp}};
    for (const auto& entry : throughputs) {
        if (!entry.throughput || !entry.throughput->bitsPerSecond) {
            continue;
        }
        const auto& maximum = entry.throughput->maximumDelay;
        TAVRIN_LOG(logger, Info) << entry.label << " throughput set to [" << *entry.throughput->bitsPerSecond
                                 << "] bps with Maximum delay set to ["
                                 << (maximum ? std::to_string(maximum->count()) + "ms" : std::string("N/A")) << "]";
        entry.builder->WithStrategy(std::make_shared<network::ThroughputDispatchStrategy>(
            *entry.throughput->bitsPerSecond, maximum, timeProvider));
    }

    AddDelay(logger, "Incoming Overall Delay", options.incomingDelay, &incomingUdp, &incomingTcp);
    AddDelay(logger, "Outgoing Overall Delay", options.outgoingDelay, &outgoingUdp, &outgoingTcp);
    AddDelay(logger, "Incoming UDP Overall Delay", options.incomingUdpDelay, &incomingUdp, nullptr);
    AddDelay(logger, "Outgoing UDP Overall Delay", options.outgoingUdpDelay, &outgoingUdp, nullptr);
    AddDelay(logger, "Incoming TCP Overall Delay", options.incomingTcpDelay, nullptr, &incomingTcp);
    AddDelay(logger, "Outgoing TCP Overall Delay", options.outgoingTcpDelay, nullptr, &outgoingTcp);

    AddBurstLatency(logger, "Incoming", options.incomingBurstLatency, timeProvider, &incomingUdp, &incomingTcp);
    AddBurstLatency(logger, "Outgoing", options.outgoingBurstLatency, timeProvider, &outgoingUdp, &outgoingTcp);
    AddBurstLatency(logger, "Incoming UDP", options.incomingUdpBurstLatency, timeProvider, &incomingUdp, nullptr);
    AddBurstLatency(logger, "Outgoing UDP", options.outgoingUdpBurstLatency, timeProvider, &outgoingUdp, nullptr);
    AddBurstLatency(logger, "Incoming TCP", options.incomingTcpBurstLatency, timeProvider, nullptr, &incomingTcp);
    AddBurstLatency(logger, "Outgoing TCP", options.outgoingTcpBurstLatency, timeProvider, nullptr, &outgoingTcp);

    return {incomingUdp.Build(), outgoingUdp.Build(), incomingTcp.Build(), outgoingTcp.Build()};
}

}  // namespace webrtc
}  // namespace tavrin
