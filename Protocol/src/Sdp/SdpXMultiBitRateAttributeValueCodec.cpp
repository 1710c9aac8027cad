#include "Sdp/SdpXMultiBitRateAttributeValueCodec.h"

#include "Common/Logging/LogStatement.h"
#include "Protocol/Sdp/SdpXMultiBitRateAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <limits>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr std::string_view kSdpXMultiBitRateAttributeValueCodecBlanks = " \t";

std::string_view SdpXMultiBitRateAttributeValueCodecTrimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(kSdpXMultiBitRateAttributeValueCodecBlanks);
    if (start == std::string_view::npos) {
        return std::string_view();
    }
    return text.substr(start, text.find_last_not_of(kSdpXMultiBitRateAttributeValueCodecBlanks) - start + 1);
}

bool IsParameterText(std::string_view text, bool name) {
    return SdpXMultiBitRateAttributeValueCodecTrimmed(text).size() == text.size() &&
           text.find(';') == std::string_view::npos && (!name || text.find('=') == std::string_view::npos);
}

}  // namespace

bool SdpXMultiBitRateAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                  std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view keyText = value;
    std::string_view rest;
    SdpParseUtilities::TrySplit(value, ' ', &keyText, &rest);
    uint32_t key = 0;
    if (!SdpParseUtilities::TryParseUnsigned(keyText, &key)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [key] field string [" << keyText << "] to [uint32_t]";
        return false;
    }
    SdpXMultiBitRateParameters::Parameters parameters;
    while (!rest.empty()) {
        const std::string_view entry = SdpParseUtilities::NextField(&rest, ';');
        if (entry.empty()) {
            continue;
        }
        std::string_view name = entry;
        std::string_view parameterValue;
        SdpParseUtilities::TrySplit(entry, '=', &name, &parameterValue);
        parameters.emplace_back(
            SdpXMultiBitRateParameters::Name(std::string(SdpXMultiBitRateAttributeValueCodecTrimmed(name))),
            std::string(SdpXMultiBitRateAttributeValueCodecTrimmed(parameterValue)));
    }
    auto layer =
        MakeSdpValue<SdpXMultiBitRateAttributeValue>(key, SdpXMultiBitRateParameters(std::move(parameters), logger_));
    std::string unknown;
    for (const auto& parameter : layer->GetParameters().GetParameters()) {
        if (parameter.first.IsUnknown()) {
            unknown += (unknown.empty() ? "" : ", ") + parameter.first.GetText() + "=" + parameter.second;
        }
    }
    if (!unknown.empty()) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, SdpParseUtilities::kReportInterval)
            << "The following unknown keys where found for [" <<
            [&layer]() {
                std::ostringstream printed;
                layer->Print(&printed);
                return printed.str();
            }()
            << "]: [" << unknown << "]";
    }
    *result = std::move(layer);
    return true;
}

bool SdpXMultiBitRateAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* layer = dynamic_cast<const SdpXMultiBitRateAttributeValue*>(&value);
    if (layer == nullptr || layer->GetKey() > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    SdpParseUtilities::AppendUnsigned(layer->GetKey(), text);
    char separator = ' ';
    for (const auto& parameter : layer->GetParameters().GetParameters()) {
        if (!IsParameterText(parameter.first.GetText(), true) || !IsParameterText(parameter.second, false)) {
            return false;
        }
        text->push_back(separator);
        separator = ';';
        text->append(parameter.first.GetText());
        text->push_back('=');
        text->append(parameter.second);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
