/*
 * Converts the x-bitrate-strategy attribute between its text, a strategy name followed by a blank
 * and settings separated by ";", and its value object. TryRead trims the blanks around names and
 * values and keeps the settings in order. TryWrite refuses what TryRead would not give back
 * unchanged, so both must keep to the same rules for empty settings and separators.
 */
#include "Sdp/SdpXBitRateStrategyAttributeValueCodec.h"

#include "Protocol/Sdp/SdpXBitRateStrategyAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr std::string_view kBlanks = " \t";

// Text made of blanks alone gives an empty view; without that case the substr below would start at
// npos and throw.
std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        return std::string_view();
    }
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

// What reads back unchanged: no separator of its own and no blank at either end.
bool IsSettingText(std::string_view text, bool name) {
    // A name may not contain "=", as it would be split there; a value may.
    return Trimmed(text).size() == text.size() && text.find(';') == std::string_view::npos &&
           (!name || text.find('=') == std::string_view::npos);
}

}  // namespace

bool SdpXBitRateStrategyAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                     std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view strategy = value;
    std::string_view settings;
    const bool hasSettings = SdpParseUtilities::TrySplit(value, ' ', &strategy, &settings);
    if (!SdpParseUtilities::IsToken(strategy)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [attributeKey] field string [" << strategy
                                  << "] to [typename GenericClassType::AttributeKeyType]";
        return false;
    }
    SdpXBitRateStrategyAttributeValue::Content::Pairs pairs;
    // Nothing behind the blank is a strategy without settings, as the writer writes it.
    std::string_view rest = settings;
    // With no settings the loop is skipped. Otherwise it must run once more after a final ";",
    // which is why it does not simply stop when rest is empty.
    bool last = !hasSettings || settings.empty();
    while (!last) {
        // Decided before NextField moves rest on. "a=1;b=2;" gives a=1, b=2 and then an empty last
        // setting, which is kept so that the final ";" is written again. ";" alone and "a=1;;b=2"
        // are refused.
        last = rest.find(';') == std::string_view::npos;
        const std::string_view setting = SdpParseUtilities::NextField(&rest, ';');
        // The whole setting is the name unless an "=" divides it.
        std::string_view name = setting;
        std::string_view settingValue;
        SdpParseUtilities::TrySplit(setting, '=', &name, &settingValue);
        pairs.emplace_back(std::string(Trimmed(name)), std::string(Trimmed(settingValue)));
        // An empty setting stands only behind a final ";".
        if (pairs.back().first.empty() && pairs.back().second.empty() && (pairs.size() == 1 || !last)) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to read the settings of x-bitrate-strategy [" << value << "]";
            return false;
        }
    }
    *result = MakeSdpValue<SdpXBitRateStrategyAttributeValue>(SdpXBitRateStrategyAttributeValue::Content(
        SdpStringEnum<SdpXBitRateStrategyType>::FromText(strategy), std::move(pairs)));
    return true;
}

// May leave part of the value in text when it returns false, because settings are checked while
// they are appended. SdpWriter::TryWriteLine cuts such a rest off.
bool SdpXBitRateStrategyAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* strategy = dynamic_cast<const SdpXBitRateStrategyAttributeValue*>(&value);
    if (strategy == nullptr || !SdpParseUtilities::IsToken(strategy->GetContent().attributeKey.GetText())) {
        return false;
    }
    const auto& pairs = strategy->GetContent().KeyValuePairs;
    text->append(strategy->GetContent().attributeKey.GetText());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& pair = pairs[i];
        // A lone empty setting reads back only as the one after a final ";".
        if (!IsSettingText(pair.first, true) || !IsSettingText(pair.second, false) ||
            (pair.first.empty() && pair.second.empty() && (i == 0 || i + 1 != pairs.size()))) {
            return false;
        }
        text->push_back(i == 0 ? ' ' : ';');
        text->append(pair.first);
        // A setting with an empty value is written as its bare name, and the empty one at the end
        // as nothing, which leaves the final ";".
        if (!pair.second.empty()) {
            text->push_back('=');
            text->append(pair.second);
        }
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
