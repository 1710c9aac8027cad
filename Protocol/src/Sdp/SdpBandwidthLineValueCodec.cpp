#include "Sdp/SdpBandwidthLineValueCodec.h"

#include "Protocol/Sdp/SdpBandwidthLineValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpBandwidthLineValueCodec::TryRead(SdpLineValueType /*type*/, std::string_view value,
                                         std::shared_ptr<ISdpLineValue>* result) const {
    std::string_view modifier;
    std::string_view bandwidthText;
    uint32_t bandwidth = 0;
    if (!SdpParseUtilities::TrySplit(value, ':', &modifier, &bandwidthText) || !SdpParseUtilities::IsToken(modifier) ||
        !SdpParseUtilities::TryParseUnsigned(bandwidthText, &bandwidth)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [bandwidth] field string [" << value << "] to [uint32_t]";
        return false;
    }
    *result = MakeSdpValue<SdpBandwidthLineValue>(SdpStringEnum<SdpBandwidthType>::FromText(modifier), bandwidth);
    return true;
}

bool SdpBandwidthLineValueCodec::TryWrite(const ISdpLineValue& value, std::string* text) const {
    const auto* bandwidth = dynamic_cast<const SdpBandwidthLineValue*>(&value);
    if (bandwidth == nullptr || !SdpParseUtilities::IsToken(bandwidth->GetBandwidthType().GetText()) ||
        bandwidth->GetBandwidthType().GetText().find(':') != std::string::npos) {
        return false;
    }
    text->append(bandwidth->GetBandwidthType().GetText());
    text->push_back(':');
    SdpParseUtilities::AppendUnsigned(bandwidth->GetBandwidth(), text);
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
