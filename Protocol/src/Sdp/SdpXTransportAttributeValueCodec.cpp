#include "Sdp/SdpXTransportAttributeValueCodec.h"

#include "Protocol/Sdp/SdpXTransportAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpXTransportAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                               std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view rest = value;
    const std::string_view words[] = {SdpParseUtilities::NextField(&rest, ' '),
                                      SdpParseUtilities::NextField(&rest, ' '),
                                      SdpParseUtilities::NextField(&rest, ' '), rest};
    for (const auto& word : words) {
        if (!SdpParseUtilities::IsToken(word)) {
            TAVRIN_SDP_PARSE_REPORT() << "Expected four words in x-transport [" << value << "]";
            return false;
        }
    }
    *result = MakeSdpValue<SdpXTransportAttributeValue>(
        SdpXTransportAttributeValueContent{SdpStringEnum<SdpCandidateAttributeCandidateType>::FromText(words[0]),
                                           SdpStringEnum<SdpXTransportPreferenceStrengthType>::FromText(words[1]),
                                           SdpStringEnum<SdpXTransportReliabilityType>::FromText(words[2]),
                                           SdpStringEnum<SdpXTransportRankType>::FromText(words[3])});
    return true;
}

bool SdpXTransportAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* transport = dynamic_cast<const SdpXTransportAttributeValue*>(&value);
    if (transport == nullptr) {
        return false;
    }
    const auto& content = transport->GetContent();
    const std::string* words[] = {&content.CandidateType.GetText(), &content.PreferenceStrength.GetText(),
                                  &content.Reliability.GetText(), &content.Rank.GetText()};
    const char* separator = "";
    for (const std::string* word : words) {
        if (!SdpParseUtilities::IsToken(*word)) {
            return false;
        }
        text->append(separator);
        text->append(*word);
        separator = " ";
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
