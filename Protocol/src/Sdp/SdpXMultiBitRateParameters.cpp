#include "Protocol/Sdp/SdpXMultiBitRateParameters.h"

#include "Common/Logging/LogStatement.h"
#include "Sdp/SdpParseUtilities.h"

#include <limits>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

using Type = SdpXMultiBitRateParameterType;

bool TryConvert(std::string_view text, uint64_t* value) {
    return SdpParseUtilities::TryParseUnsigned(text, value);
}

bool TryConvert(std::string_view text, system::BitsPerSecond* value) {
    uint64_t bits = 0;
    if (!SdpParseUtilities::TryParseUnsigned(text, &bits)) {
        return false;
    }
    *value = system::BitsPerSecond(bits);
    return true;
}

bool TryConvert(std::string_view text, std::chrono::milliseconds* value) {
    uint64_t count = 0;
    if (!SdpParseUtilities::TryParseUnsigned64(text, std::numeric_limits<int64_t>::max(), &count)) {
        return false;
    }
    *value = std::chrono::milliseconds(static_cast<int64_t>(count));
    return true;
}

template <typename E, E kUnknown>
bool TryConvert(std::string_view text, SdpStringEnum<E, kUnknown>* value) {
    if (!SdpParseUtilities::IsToken(text)) {
        return false;
    }
    *value = SdpStringEnum<E, kUnknown>(std::string(text));
    return true;
}

bool TryConvert(std::string_view text, SdpBool* value) {
    if (SdpParseUtilities::EqualsIgnoreCase(text, "true") || text == "1") {
        *value = SdpBool(true);
        return true;
    }
    if (SdpParseUtilities::EqualsIgnoreCase(text, "false") || text == "0") {
        *value = SdpBool(false);
        return true;
    }
    return false;
}

bool TryConvertSigned(std::string_view text, int64_t* value) {
    const bool negative = !text.empty() && text.front() == '-';
    uint64_t magnitude = 0;
    if (!SdpParseUtilities::TryParseUnsigned64(
            negative ? text.substr(1) : text, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()), &magnitude)) {
        return false;
    }
    *value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool TryConvert(std::string_view text, SdpXMultiBitRateRatio* value) {
    std::string_view numerator = text;
    std::string_view denominator = "1";
    SdpParseUtilities::TrySplit(text, '/', &numerator, &denominator);
    SdpXMultiBitRateRatio ratio;
    if (!TryConvertSigned(numerator, &ratio.numerator) || !TryConvertSigned(denominator, &ratio.denominator) ||
        ratio.denominator == 0) {
        return false;
    }
    *value = ratio;
    return true;
}

const char* TypeName(const uint64_t*) {
    return "uint64_t";
}
const char* TypeName(const system::BitsPerSecond*) {
    return "tavrin::system::BitsPerSecond";
}
const char* TypeName(const std::chrono::milliseconds*) {
    return "std::chrono::milliseconds";
}
template <typename E, E kUnknown>
const char* TypeName(const SdpStringEnum<E, kUnknown>*) {
    return "tavrin::protocol::sdp::SdpStringEnum";
}
const char* TypeName(const SdpBool*) {
    return "tavrin::protocol::sdp::SdpBool";
}
const char* TypeName(const SdpXMultiBitRateRatio*) {
    return "tavrin::protocol::sdp::SdpXMultiBitRateRatio";
}

// The first value of the parameter, converted; none when it is absent or does not convert.
template <typename T>
void Fill(const SdpXMultiBitRateParameters::Parameters& parameters, Type type,
          const std::shared_ptr<logging::Logger>& logger, boost::optional<T>* member) {
    for (const auto& parameter : parameters) {
        if (parameter.first.GetValue() != type) {
            continue;
        }
        T value{};
        if (TryConvert(parameter.second, &value)) {
            *member = value;
        } else {
            TAVRIN_LOG_THROTTLED_SITE(logger, Info, SdpParseUtilities::kReportInterval)
                << "Unable to convert value [" << parameter.second << "] to type [" << TypeName(&value) << "]";
        }
        return;
    }
}

template <typename E, E kUnknown>
void Fill(const SdpXMultiBitRateParameters::Parameters& parameters, Type type,
          const std::shared_ptr<logging::Logger>& logger, boost::optional<SdpStringEnum<E, kUnknown>>* member) {
    for (const auto& parameter : parameters) {
        if (parameter.first.GetValue() != type) {
            continue;
        }
        SdpStringEnum<E, kUnknown> value(std::string("Unknown"), kUnknown);
        if (TryConvert(parameter.second, &value)) {
            *member = value;
        } else {
            TAVRIN_LOG_THROTTLED_SITE(logger, Info, SdpParseUtilities::kReportInterval)
                << "Unable to convert value [" << parameter.second << "] to type [" << TypeName(&value) << "]";
        }
        return;
    }
}

}  // namespace

SdpXMultiBitRateParameters::SdpXMultiBitRateParameters(Parameters parameters,
                                                       const std::shared_ptr<logging::Logger>& logger)
    : parameters_(std::move(parameters)) {
    Fill(parameters_, Type::kIndex, logger, &index_);
    Fill(parameters_, Type::kBitrate, logger, &bitrate_);
    Fill(parameters_, Type::kMediaProtocol, logger, &mediaProtocol_);
    Fill(parameters_, Type::kKeyFramePeriod, logger, &keyFramePeriod_);
    Fill(parameters_, Type::kPreferredVideoEncoder, logger, &preferredVideoEncoder_);
    Fill(parameters_, Type::kResolution, logger, &resolution_);
    Fill(parameters_, Type::kFramesPerSecond, logger, &framesPerSecond_);
    Fill(parameters_, Type::kResample, logger, &resample_);
    Fill(parameters_, Type::kVariableBitrate, logger, &variableBitrate_);
    Fill(parameters_, Type::kMinBitrate, logger, &minBitrate_);
    Fill(parameters_, Type::kPlayoutBuffer, logger, &playoutBuffer_);
}

void SdpXMultiBitRateParameters::Print(std::ostream* stream) const {
    *stream << "SdpXMultiBitRateParameters[";
    const char* separator = "";
    for (const auto& parameter : parameters_) {
        *stream << separator << parameter.first.GetText() << "=" << parameter.second;
        separator = ", ";
    }
    *stream << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
