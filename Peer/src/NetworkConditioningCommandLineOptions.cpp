#include "Peer/NetworkConditioningCommandLineOptions.h"

#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/System/Checks.h"
#include "Common/Time/TimeUtilities.h"

#include <cctype>
#include <cmath>
#include <iomanip>
#include <limits>
#include <regex>
#include <sstream>
#include <vector>

namespace tavrin {
namespace peer {

namespace {

using Builder = environment::CommandLineOptionsDescriptionBuilder;
using Options = NetworkConditioningCommandLineOptions::Options;

constexpr const char* kSecondsUnits = "s";
constexpr const char* kBpsUnits = "bps";

enum class ElementKind { Number, WholeNumber, Time, Throughput };
using Elements = std::vector<boost::optional<long double>>;

void SkipWhitespace(const std::string& text, size_t* position) {
    while (*position < text.size() && std::isspace(static_cast<unsigned char>(text[*position]))) {
        ++*position;
    }
}

bool IsDigit(const std::string& text, size_t position) {
    return position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]));
}

// A decimal number as a stream read takes it: sign, digits, fraction, exponent; it stops before the
// first character that cannot continue the number.
bool ReadNumber(const std::string& text, size_t* position, long double* value) {
    size_t end = *position;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
        ++end;
    }
    bool digits = false;
    while (IsDigit(text, end)) {
        ++end;
        digits = true;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (IsDigit(text, end)) {
            ++end;
            digits = true;
        }
    }
    if (!digits) {
        return false;
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        if (IsDigit(text, exponent)) {
            while (IsDigit(text, exponent)) {
                ++exponent;
            }
            end = exponent;
        }
    }
    try {
        *value = std::stold(text.substr(*position, end - *position));
    } catch (const std::exception&) {
        return false;
    }
    *position = end;
    return std::isfinite(*value);
}

bool ReadWholeNumber(const std::string& text, size_t* position, long double* value) {
    size_t end = *position;
    uint64_t number = 0;
    while (IsDigit(text, end)) {
        const uint64_t digit = static_cast<uint64_t>(text[end] - '0');
        if (number > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return false;
        }
        number = number * 10 + digit;
        ++end;
    }
    if (end == *position) {
        return false;
    }
    *value = static_cast<long double>(number);
    *position = end;
    return true;
}

// "<number>[<metric prefix><units>]" as a count of ten to the power `scale` of the unit; the longest run
// of letters, digits, "+", "-" and "." is the token. Negative numbers are refused.
bool ReadScaled(const std::string& text, size_t* position, const char* units, int bareScale, long double* value) {
    size_t end = *position;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '+' ||
                                 text[end] == '-' || text[end] == '.')) {
        ++end;
    }
    const std::string token = text.substr(*position, end - *position);
    const std::regex grammar(std::string("(-?)([0-9]*\\.?[0-9]+)(([numkMGT]?)") + units + ")?");
    std::smatch match;
    if (!std::regex_match(token, match, grammar) || match[1].length() > 0) {
        return false;
    }
    int power = bareScale;
    if (match[3].matched) {
        static const std::string kPrefixes = "num kMGT";
        const std::string prefix = match[4];
        power = prefix.empty() ? 0 : (static_cast<int>(kPrefixes.find(prefix[0])) - 3) * 3;
    }
    *value = std::stold(match[2].str()) * std::pow(10.0L, power);
    *position = end;
    return true;
}

// Milliseconds, rounded halves away from zero, at most 2^64 (which is held as the largest 64-bit value).
bool ReadTime(const std::string& text, size_t* position, long double* value) {
    long double seconds = 0;
    if (!ReadScaled(text, position, kSecondsUnits, -3, &seconds)) {
        return false;
    }
    const long double milliseconds = std::round(seconds * 1000.0L);
    if (milliseconds > 18446744073709551616.0L) {
        return false;
    }
    *value = milliseconds;
    return true;
}

bool ReadThroughput(const std::string& text, size_t* position, long double* value) {
    long double bitsPerSecond = 0;
    if (!ReadScaled(text, position, kBpsUnits, 0, &bitsPerSecond)) {
        return false;
    }
    *value = std::min<long double>(bitsPerSecond, std::numeric_limits<float>::max());
    return true;
}

bool ReadElement(ElementKind kind, const std::string& text, size_t* position, boost::optional<long double>* element) {
    if (text.compare(*position, 3, "N/A") == 0 &&
        (*position + 3 == text.size() || std::isspace(static_cast<unsigned char>(text[*position + 3])))) {
        *position += 3;
        *element = boost::none;
        return true;
    }
    long double value = 0;
    bool read = false;
    switch (kind) {
        case ElementKind::Number:
            read = ReadNumber(text, position, &value);
            break;
        case ElementKind::WholeNumber:
            read = ReadWholeNumber(text, position, &value);
            break;
        case ElementKind::Time:
            read = ReadTime(text, position, &value);
            break;
        case ElementKind::Throughput:
            read = ReadThroughput(text, position, &value);
            break;
    }
    if (read) {
        *element = value;
    }
    return read;
}

// "(a, b, ...)" with up to as many elements as kinds, or the first element alone; nothing may follow.
// Elements not written, or written "N/A", are absent; an empty text leaves every element absent.
bool ReadList(const std::string& text, const std::vector<ElementKind>& kinds, Elements* elements) {
    elements->assign(kinds.size(), boost::none);
    if (text.empty()) {
        return true;
    }
    size_t position = 0;
    if (text[0] == '(') {
        position = 1;
        for (size_t index = 0;; ++index) {
            SkipWhitespace(text, &position);
            if (!ReadElement(kinds[index], text, &position, &(*elements)[index])) {
                return false;
            }
            SkipWhitespace(text, &position);
            if (position < text.size() && text[position] == ')') {
                ++position;
                break;
            }
            if (index + 1 < kinds.size() && position < text.size() && text[position] == ',') {
                ++position;
                continue;
            }
            return false;
        }
    } else {
        SkipWhitespace(text, &position);
        if (!ReadElement(kinds[0], text, &position, &(*elements)[0])) {
            return false;
        }
    }
    return position == text.size();
}

template <typename T>
boost::optional<T> As(const boost::optional<long double>& element) {
    return element ? boost::optional<T>(static_cast<T>(*element)) : boost::none;
}

boost::optional<uint64_t> AsMilliseconds(const boost::optional<long double>& element) {
    if (!element) {
        return boost::none;
    }
    return *element >= 18446744073709551615.0L ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(*element);
}

bool Fail(const std::string& message, std::string* error) {
    *error = message;
    return false;
}

bool CheckLossRate(float rate, std::string* error) {
    if (rate < 0 || rate > 1) {
        std::ostringstream message;
        message << "Loss rate [" << rate << "] is not in the range [0,1]";
        return Fail(message.str(), error);
    }
    return true;
}

// The leading present elements: nothing, the first alone, or "(a, b, ...)".
template <typename... Elements>
std::string WriteList(const Elements&... elements) {
    std::vector<std::string> written;
    bool leading = true;
    const auto add = [&](const auto& element) {
        if (!leading || !element) {
            leading = false;
            return;
        }
        std::ostringstream stream;
        stream << *element;
        written.push_back(stream.str());
    };
    (add(elements), ...);
    if (written.size() <= 1) {
        return written.empty() ? std::string() : written.front();
    }
    std::string text = "(";
    for (size_t index = 0; index < written.size(); ++index) {
        text += (index == 0 ? "" : ", ") + written[index];
    }
    return text + ")";
}

std::string LossHelp(const char* direction) {
    return std::string("Overall Packet Loss Rate on ") + direction +
           " UDP packets with optional chunked packet drop (i.e., enter .5 if you want 50% packet loss, enter "
           "\"(.5, 10)\" if you want 50% of packets to start a chain where the next 10 packets are dropped)";
}

}  // namespace

std::shared_ptr<Options> NetworkConditioningCommandLineOptions::options_;

bool NetworkConditioningCommandLineOptions::Options::IsAnySet() const {
    return rtpLossRateIn || rtcpLossRateIn || rtpLossRateOut || rtcpLossRateOut || overallLossIn || overallLossOut ||
           outOfOrderIn || outOfOrderOut || throughputIn || throughputOut || overallDelayIn || overallDelayOut ||
           overallDelayUdpIn || overallDelayUdpOut || overallDelayTcpIn || overallDelayTcpOut || burstLatencyIn ||
           burstLatencyOut || burstLatencyUdpIn || burstLatencyUdpOut || burstLatencyTcpIn || burstLatencyTcpOut;
}

NetworkConditioningCommandLineOptions::NetworkConditioningCommandLineOptions(
    const std::function<void(Options*)>& initializer) {
    ProtectedInitialize(initializer, &options_);
}

void NetworkConditioningCommandLineOptions::CreateOptions(const std::shared_ptr<Builder>& builder) const {
    Options* const options = options_.get();
    const auto lossRate = [&](const char* name, const std::string& help, boost::optional<float>* field) {
        builder->AddOption(Builder::OptionInfo<boost::optional<float>>{name, help, {}, {}}, TryReadLossRate,
                           TryWriteLossRate, field);
    };
    const auto duration = [&](const char* name, const std::string& help,
                              boost::optional<std::chrono::milliseconds>* field) {
        builder->AddOption(Builder::OptionInfo<boost::optional<std::chrono::milliseconds>>{name, help, {}, {}},
                           time::TimeUtilities::TryReadMilliseconds, time::TimeUtilities::TryWriteMilliseconds, field);
    };
    const auto burst = [&](const char* name, const std::string& help, boost::optional<BurstLatency>* field) {
        builder->AddOption(Builder::OptionInfo<boost::optional<BurstLatency>>{name, help, {}, {}}, TryReadBurstLatency,
                           TryWriteBurstLatency, field);
    };
    const std::string lossHelp = " packets in Decimal Proportion (i.e., enter .5 if you want 50% packet loss)";
    const std::string delayHelp = " packets in ms (i.e., enter 500 if you want packets delayed by 500ms)";
    const std::string burstHelp =
        " (delay, interval, duration) (i.e., enter \"(10, 200, 30)\" if you want packets delayed by 10 ms every 200 "
        "ms for a period of 30 ms)";
    builder->AddSection("Network Conditioning Options");
    lossRate("rtp-loss-in", "Rtp Packet Loss Rate on incoming" + lossHelp, &options->rtpLossRateIn);
    lossRate("rtcp-loss-in", "Rtcp Packet Loss Rate on incoming" + lossHelp, &options->rtcpLossRateIn);
    lossRate("rtp-loss-out", "Rtp Packet Loss Rate on outgoing" + lossHelp, &options->rtpLossRateOut);
    lossRate("rtcp-loss-out", "Rtcp Packet Loss Rate on outgoing" + lossHelp, &options->rtcpLossRateOut);
    builder->AddOption(
        Builder::OptionInfo<boost::optional<OverallLoss>>{"overall-loss-in", LossHelp("incoming"), {}, {}},
        TryReadOverallLossRate, TryWriteOverallLossRate, &options->overallLossIn);
    builder->AddOption(
        Builder::OptionInfo<boost::optional<OverallLoss>>{"overall-loss-out", LossHelp("outgoing"), {}, {}},
        TryReadOverallLossRate, TryWriteOverallLossRate, &options->overallLossOut);
    for (const auto& entry :
         {std::make_pair("in", &options->outOfOrderIn), std::make_pair("out", &options->outOfOrderOut)}) {
        const std::string direction = entry.first == std::string("in") ? "incoming" : "outgoing";
        builder->AddOption(
            Builder::OptionInfo<boost::optional<OutOfOrder>>{
                entry.first == std::string("in") ? "out-of-order-in" : "out-of-order-out",
                "Out of Order Rate and Max Delay on " + direction +
                    " UDP packets (i.e., enter \"(.5, 500)\" if you want 50% of packets to be delayed "
                    "up to 500 ms)",
                {},
                {}},
            TryReadOutOfOrder, TryWriteOutOfOrder, entry.second);
    }
    for (const auto& entry :
         {std::make_pair("in", &options->throughputIn), std::make_pair("out", &options->throughputOut)}) {
        const std::string direction = entry.first == std::string("in") ? "incoming" : "outgoing";
        builder->AddOption(
            Builder::OptionInfo<boost::optional<Throughput>>{
                entry.first == std::string("in") ? "throughput-in" : "throughput-out",
                "Throughput and Max Delay Threshold on " + direction +
                    " UDP packets (i.e., enter 5000 if you want to enforce a throughput 5000 bps, "
                    "enter \"(5000, 500)\" if you want to enforce a throughput of 5000 bps with "
                    "packets to be delayed up to a max of 500 ms before being dropped)",
                {},
                {}},
            TryReadThroughput, TryWriteThroughput, entry.second);
    }
    duration(kIncomingOverallDelay, "Overall Delay on incoming UDP and TCP " + delayHelp, &options->overallDelayIn);
    duration(kOutgoingOverallDelay, "Overall Delay on outgoing UDP and TCP " + delayHelp, &options->overallDelayOut);
    duration("overall-delay-udp-in", "Overall Delay on incoming UDP" + delayHelp, &options->overallDelayUdpIn);
    duration("overall-delay-udp-out", "Overall Delay on outgoing UDP" + delayHelp, &options->overallDelayUdpOut);
    duration("overall-delay-tcp-in", "Overall Delay on incoming TCP" + delayHelp, &options->overallDelayTcpIn);
    duration("overall-delay-tcp-out", "Overall Delay on outgoing TCP" + delayHelp, &options->overallDelayTcpOut);
    burst(kIncomingBurstLatency, "Burst Latency on incoming UDP and TCP packets packets" + burstHelp,
          &options->burstLatencyIn);
    burst(kOutgoingBurstLatency, "Burst Latency on outgoing UDP and TCP packets" + burstHelp,
          &options->burstLatencyOut);
    burst("burst-latency-udp-in", "Burst Latency on incoming UDP packets" + burstHelp, &options->burstLatencyUdpIn);
    burst("burst-latency-udp-out", "Burst Latency on outgoing UDP packets" + burstHelp, &options->burstLatencyUdpOut);
    burst("burst-latency-tcp-in", "Burst Latency on incoming TCP packets" + burstHelp, &options->burstLatencyTcpIn);
    burst("burst-latency-tcp-out", "Burst Latency on outgoing TCP packets" + burstHelp, &options->burstLatencyTcpOut);
}

bool NetworkConditioningCommandLineOptions::ValidateOptions(const boost::program_options::variables_map&,
                                                            std::string* error) const {
    Options& options = *options_;
    for (auto* rate :
         {&options.rtpLossRateIn, &options.rtcpLossRateIn, &options.rtpLossRateOut, &options.rtcpLossRateOut}) {
        if (*rate && **rate == 0) {
            *rate = boost::none;
        }
    }
    const char* conflict = nullptr;
    if (options.overallDelayIn && (options.overallDelayUdpIn || options.overallDelayTcpIn)) {
        conflict = kIncomingOverallDelay;
    } else if (options.overallDelayOut && (options.overallDelayUdpOut || options.overallDelayTcpOut)) {
        conflict = kOutgoingOverallDelay;
    } else if (options.burstLatencyIn && (options.burstLatencyUdpIn || options.burstLatencyTcpIn)) {
        conflict = kIncomingBurstLatency;
    } else if (options.burstLatencyOut && (options.burstLatencyUdpOut || options.burstLatencyTcpOut)) {
        conflict = kOutgoingBurstLatency;
    }
    if (conflict) {
        *error = std::string("Udp/Tcp Specific Conditioning options shouldn't be specified in conjunction with --") +
                 conflict;
        return false;
    }
    return true;
}

std::shared_ptr<const Options> NetworkConditioningCommandLineOptions::GetOptions() const {
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

bool NetworkConditioningCommandLineOptions::TryReadLossRate(const std::string& text, float* value, std::string* error) {
    size_t position = 0;
    long double number = 0;
    if (!ReadNumber(text, &position, &number) || position != text.size()) {
        return Fail("Misformatted packet loss rate [" + text + "]", error);
    }
    if (!CheckLossRate(static_cast<float>(number), error)) {
        return false;
    }
    *value = static_cast<float>(number);
    return true;
}

bool NetworkConditioningCommandLineOptions::TryWriteLossRate(const float& value, std::string* text, std::string*) {
    std::ostringstream stream;
    stream << std::setprecision(9) << value;
    *text = stream.str();
    return true;
}

bool NetworkConditioningCommandLineOptions::TryReadOverallLossRate(const std::string& text, OverallLoss* value,
                                                                   std::string* error) {
    Elements elements;
    if (!ReadList(text, {ElementKind::Number, ElementKind::WholeNumber}, &elements) ||
        (elements[1] && *elements[1] > std::numeric_limits<uint32_t>::max())) {
        return Fail("Misformatted overall packet loss rate [" + text + "]", error);
    }
    OverallLoss loss(As<float>(elements[0]), As<uint32_t>(elements[1]));
    if (loss.first) {
        if (!CheckLossRate(*loss.first, error)) {
            return false;
        }
        if (!loss.second) {
            loss.second = 1u;
        }
    }
    *value = loss;
    return true;
}

bool NetworkConditioningCommandLineOptions::TryWriteOverallLossRate(const OverallLoss& value, std::string* text,
                                                                    std::string*) {
    *text = WriteList(value.first, value.second);
    return true;
}

bool NetworkConditioningCommandLineOptions::TryReadOutOfOrder(const std::string& text, OutOfOrder* value,
                                                              std::string* error) {
    const std::string misformatted = "Misformatted out of order rate and max delay [" + text + "]";
    Elements elements;
    // The maximum delay is held in 32 bits: a longer one is refused.
    if (!ReadList(text, {ElementKind::Number, ElementKind::Time}, &elements) ||
        (elements[1] && *elements[1] > std::numeric_limits<uint32_t>::max())) {
        return Fail(misformatted, error);
    }
    if (!elements[0] || !elements[1]) {
        return Fail(misformatted + " - both parameters must be specified", error);
    }
    *value = OutOfOrder(As<float>(elements[0]), As<uint32_t>(elements[1]));
    return true;
}

bool NetworkConditioningCommandLineOptions::TryWriteOutOfOrder(const OutOfOrder& value, std::string* text,
                                                               std::string*) {
    *text = WriteList(value.first, value.second);
    return true;
}

bool NetworkConditioningCommandLineOptions::TryReadThroughput(const std::string& text, Throughput* value,
                                                              std::string* error) {
    Elements elements;
    if (!ReadList(text, {ElementKind::Throughput, ElementKind::Time}, &elements)) {
        return Fail("Misformatted throughput [" + text + "]", error);
    }
    *value = Throughput(As<float>(elements[0]), AsMilliseconds(elements[1]));
    return true;
}

bool NetworkConditioningCommandLineOptions::TryWriteThroughput(const Throughput& value, std::string* text,
                                                               std::string*) {
    *text = WriteList(value.first, value.second);
    return true;
}

bool NetworkConditioningCommandLineOptions::TryReadBurstLatency(const std::string& text, BurstLatency* value,
                                                                std::string* error) {
    const std::string misformatted = "Misformatted burst latency parameters [" + text + "]";
    Elements elements;
    if (!ReadList(text, {ElementKind::Time, ElementKind::Time, ElementKind::Time}, &elements)) {
        return Fail(misformatted, error);
    }
    if (!elements[0] || !elements[1] || !elements[2]) {
        return Fail(misformatted + " - all three parameters (delay,interval,duration) must be specified", error);
    }
    *value = BurstLatency(AsMilliseconds(elements[0]), AsMilliseconds(elements[1]), AsMilliseconds(elements[2]));
    return true;
}

bool NetworkConditioningCommandLineOptions::TryWriteBurstLatency(const BurstLatency& value, std::string* text,
                                                                 std::string*) {
    *text = WriteList(std::get<0>(value), std::get<1>(value), std::get<2>(value));
    return true;
}

}  // namespace peer
}  // namespace tavrin
