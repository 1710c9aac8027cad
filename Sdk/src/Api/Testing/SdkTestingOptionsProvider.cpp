#include "Api/Testing/SdkTestingOptionsProvider.h"

#include "Common/Environment/EnvironmentVariable.h"
#include "Common/System/Checks.h"

#include <boost/lexical_cast.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <type_traits>

namespace tavrin {
namespace sdk {
namespace api {
namespace testing {
namespace {

boost::optional<std::string> ReadText(const char* name) {
    std::string text;
    if (!environment::EnvironmentVariable(name).TryGet(&text, false)) {
        return boost::none;
    }
    return text;
}

// "0" or "1" (with leading zeros and a sign as a stream reads them); "true" and the like are refused.
boost::optional<bool> ReadBool(const char* name) {
    const auto text = ReadText(name);
    if (!text) {
        return boost::none;
    }
    bool value = false;
    TAVRIN_CHECK(boost::conversion::try_lexical_convert(*text, value),
                 "The environment variable [" << name << "] holds [" << *text << "], which is not 0 or 1");
    return value;
}

template <typename T>
T Convert(const char* name, const std::string& text, const char* kind) {
    T value{};
    // A stream reads "-1" into an unsigned number as its two's complement: refused, not wrapped.
    const bool negative = std::is_unsigned<T>::value && text.find('-') != std::string::npos;
    TAVRIN_CHECK(!negative && boost::conversion::try_lexical_convert(text, value),
                 "The environment variable [" << name << "] holds [" << text << "], which is not " << kind);
    return value;
}

float ToRate(const char* name, const std::string& text) {
    const auto rate = Convert<float>(name, text, "a number");
    TAVRIN_CHECK(rate >= 0.0f && rate <= 1.0f,
                 "The environment variable [" << name << "] holds [" << text << "], which is not a rate in [0, 1]");
    return rate;
}

float ToBitRate(const char* name, const std::string& text) {
    const auto bitRate = Convert<float>(name, text, "a number");
    TAVRIN_CHECK(bitRate >= 0.0f, "The environment variable [" << name << "] holds [" << text
                                                               << "], which is not a bit rate of 0 or more");
    return bitRate;
}

std::chrono::milliseconds ToMilliseconds(const char* name, const std::string& text) {
    const auto count = Convert<uint64_t>(name, text, "a whole number of milliseconds");
    TAVRIN_CHECK(count <= static_cast<uint64_t>(std::chrono::milliseconds::max().count()),
                 "The environment variable [" << name << "] holds [" << text << "], which is too long a time");
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(count));
}

// The texts of all the variables, or none when any is absent.
template <size_t N>
boost::optional<std::array<std::string, N>> ReadAll(const std::array<const char*, N>& names) {
    std::array<std::string, N> texts;
    for (size_t i = 0; i < N; ++i) {
        const auto text = ReadText(names[i]);
        if (!text) {
            return boost::none;
        }
        texts[i] = *text;
    }
    return texts;
}

void ReadRate(const char* name, std::optional<float>* field) {
    if (const auto text = ReadText(name)) {
        *field = ToRate(name, *text);
    }
}

void ReadDelay(const char* name, std::optional<std::chrono::milliseconds>* field) {
    if (const auto text = ReadText(name)) {
        *field = ToMilliseconds(name, *text);
    }
}

void ReadOutOfOrder(const char* rateName, const char* delayName,
                    std::optional<network::InstrumentedSocketOptions::OutOfOrder>* field) {
    const auto texts = ReadAll<2>({rateName, delayName});
    if (!texts) {
        return;
    }
    network::InstrumentedSocketOptions::OutOfOrder value;
    value.rate = ToRate(rateName, (*texts)[0]);
    value.maximumDelayMilliseconds = Convert<uint32_t>(delayName, (*texts)[1], "a whole number of milliseconds");
    *field = value;
}

void ReadLoss(const char* rateName, const char* countName,
              std::optional<network::InstrumentedSocketOptions::Loss>* field) {
    const auto texts = ReadAll<2>({rateName, countName});
    if (!texts) {
        return;
    }
    network::InstrumentedSocketOptions::Loss value;
    value.rate = ToRate(rateName, (*texts)[0]);
    value.packetsAtATime = Convert<uint32_t>(countName, (*texts)[1], "a packet count");
    *field = value;
}

void ReadThroughput(const char* rateName, const char* delayName,
                    std::optional<network::InstrumentedSocketOptions::Throughput>* field) {
    const auto texts = ReadAll<2>({rateName, delayName});
    if (!texts) {
        return;
    }
    network::InstrumentedSocketOptions::Throughput value;
    value.bitsPerSecond = ToBitRate(rateName, (*texts)[0]);
    value.maximumDelay = ToMilliseconds(delayName, (*texts)[1]);
    *field = value;
}

void ReadBurstLatency(const char* delayName, const char* durationName, const char* intervalName,
                      std::optional<network::InstrumentedSocketOptions::BurstLatency>* field) {
    const auto texts = ReadAll<3>({delayName, durationName, intervalName});
    if (!texts) {
        return;
    }
    network::InstrumentedSocketOptions::BurstLatency value;
    value.delay = ToMilliseconds(delayName, (*texts)[0]);
    value.duration = ToMilliseconds(durationName, (*texts)[1]);
    value.interval = ToMilliseconds(intervalName, (*texts)[2]);
    *field = value;
}

}  // namespace

network::InstrumentedSocketOptions SdkTestingOptionsProvider::GetInstrumentedSocketOptions() const {
    network::InstrumentedSocketOptions options;
    ReadRate("TAVRIN_RTP_LOSS_RATE_IN", &options.incomingRtpLossRate);
    ReadRate("TAVRIN_RTP_LOSS_RATE_OUT", &options.outgoingRtpLossRate);
    ReadRate("TAVRIN_RTCP_LOSS_RATE_IN", &options.incomingRtcpLossRate);
    ReadRate("TAVRIN_RTCP_LOSS_RATE_OUT", &options.outgoingRtcpLossRate);
    ReadOutOfOrder("TAVRIN_OUT_OF_ORDER_LOSS_RATE_IN", "TAVRIN_OUT_OF_ORDER_MAX_DELAY_IN", &options.incomingOutOfOrder);
    ReadOutOfOrder("TAVRIN_OUT_OF_ORDER_LOSS_RATE_OUT", "TAVRIN_OUT_OF_ORDER_MAX_DELAY_OUT",
                   &options.outgoingOutOfOrder);
    ReadLoss("TAVRIN_OVERALL_LOSS_RATE_IN", "TAVRIN_OVERALL_DROP_PACKET_COUNT_IN", &options.incomingLoss);
    ReadLoss("TAVRIN_OVERALL_LOSS_RATE_OUT", "TAVRIN_OVERALL_DROP_PACKET_COUNT_OUT", &options.outgoingLoss);
    ReadThroughput("TAVRIN_THROUGHPUT_IN", "TAVRIN_THROUGHPUT_MAX_DELAY_IN", &options.incomingThroughput);
    ReadThroughput("TAVRIN_THROUGHPUT_OUT", "TAVRIN_THROUGHPUT_MAX_DELAY_OUT", &options.outgoingThroughput);
    ReadDelay("TAVRIN_OVERALL_PACKET_DELAY_IN", &options.incomingDelay);
    ReadDelay("TAVRIN_OVERALL_PACKET_DELAY_OUT", &options.outgoingDelay);
    ReadDelay("TAVRIN_OVERALL_PACKET_DELAY_UDP_IN", &options.incomingUdpDelay);
    ReadDelay("TAVRIN_OVERALL_PACKET_DELAY_UDP_OUT", &options.outgoingUdpDelay);
    ReadDelay("TAVRIN_OVERALL_PACKET_DELAY_TCP_IN", &options.incomingTcpDelay);
    ReadDelay("TAVRIN_OVERALL_PACKET_DELAY_TCP_OUT", &options.outgoingTcpDelay);
    ReadBurstLatency("TAVRIN_BURST_LATENCY_DELAY_IN", "TAVRIN_BURST_LATENCY_DURATION_IN",
                     "TAVRIN_BURST_LATENCY_INTERVAL_IN", &options.incomingBurstLatency);
    ReadBurstLatency("TAVRIN_BURST_LATENCY_DELAY_OUT", "TAVRIN_BURST_LATENCY_DURATION_OUT",
                     "TAVRIN_BURST_LATENCY_INTERVAL_OUT", &options.outgoingBurstLatency);
    ReadBurstLatency("TAVRIN_BURST_LATENCY_DELAY_UDP_IN", "TAVRIN_BURST_LATENCY_DURATION_UDP_IN",
                     "TAVRIN_BURST_LATENCY_INTERVAL_UDP_IN", &options.incomingUdpBurstLatency);
    ReadBurstLatency("TAVRIN_BURST_LATENCY_DELAY_UDP_OUT", "TAVRIN_BURST_LATENCY_DURATION_UDP_OUT",
                     "TAVRIN_BURST_LATENCY_INTERVAL_UDP_OUT", &options.outgoingUdpBurstLatency);
    ReadBurstLatency("TAVRIN_BURST_LATENCY_DELAY_TCP_IN", "TAVRIN_BURST_LATENCY_DURATION_TCP_IN",
                     "TAVRIN_BURST_LATENCY_INTERVAL_TCP_IN", &options.incomingTcpBurstLatency);
    ReadBurstLatency("TAVRIN_BURST_LATENCY_DELAY_TCP_OUT", "TAVRIN_BURST_LATENCY_DURATION_TCP_OUT",
                     "TAVRIN_BURST_LATENCY_INTERVAL_TCP_OUT", &options.outgoingTcpBurstLatency);
    return options;
}

SdkTestingOptionsProvider::MediaOptions SdkTestingOptionsProvider::GetMediaOptions() const {
    MediaOptions options;
    options.useSyntheticMediaSources = ReadBool(kSyntheticMediaSourceVariable);
    options.audioDeviceId = ReadText(kAudioDeviceVariable);
    options.videoDeviceId = ReadText(kVideoDeviceVariable);
    return options;
}

SdkTestingOptionsProvider::SdpCreationOptions SdkTestingOptionsProvider::GetSdpCreationOptions() const {
    SdpCreationOptions options;
    options.forceTurn = ReadBool(kForceTurnVariable);
    return options;
}

}  // namespace testing
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
