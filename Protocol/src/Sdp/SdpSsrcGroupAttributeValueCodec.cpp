/*
 * Translates between the text of an ssrc-group and its content. Reading checks the semantics and
 * then takes the SSRCs field by field, and one bad field fails the whole value; the result is set
 * only at the end. Writing goes through the list, so the SSRCs keep their order.
 */
#include "Sdp/SdpSsrcGroupAttributeValueCodec.h"

#include "Protocol/Sdp/SdpSsrcGroupAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpSsrcGroupAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                              std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view semantics;
    std::string_view rest;
    if (!SdpParseUtilities::TrySplit(value, ' ', &semantics, &rest)) {
        TAVRIN_SDP_PARSE_REPORT() << "Expected to find delimiter [ ] in ssrc-group [" << value
                                  << "] starting at index [0]";
        return false;
    }
    // A blank at the end has to be refused here, because the loop below stops once rest is empty
    // and would not notice the missing last field. The split has found a blank, so value is not
    // empty and back() is valid.
    if (!SdpParseUtilities::IsToken(semantics) || value.back() == ' ') {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the semantics of ssrc-group [" << value << "]";
        return false;
    }
    // For "FID 1 2" the rest is "1 2": one blank plus one makes room for two SSRCs.
    std::vector<SdpMediaSsrc> ssrcs;
    // One identifier per blank-separated field: the list is sized once.
    ssrcs.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ' ')) + 1);
    do {
        const std::string_view ssrcText = SdpParseUtilities::NextField(&rest, ' ');
        SdpMediaSsrc ssrc = 0;
        if (!SdpParseUtilities::TryParseUnsigned(ssrcText, &ssrc)) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [ssrc] field string [" << ssrcText << "] to [SdpMediaSsrc]";
            return false;
        }
        ssrcs.push_back(ssrc);
    } while (!rest.empty());
    SdpSsrcGroupAttributeValueContent content{SdpParseUtilities::ToText(semantics),
                                              SdpSsrcGroupSsrcIds(std::move(ssrcs))};
    *result = MakeSdpValue<SdpSsrcGroupAttributeValue>(std::move(content));
    return true;
}

bool SdpSsrcGroupAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* group = dynamic_cast<const SdpSsrcGroupAttributeValue*>(&value);
    // A group without SSRCs is refused, since TryRead could not read the semantics alone.
    if (group == nullptr || !SdpParseUtilities::IsToken(group->GetContent().Semantics) ||
        group->GetContent().SsrcIds.GetList().empty()) {
        return false;
    }
    text->append(group->GetContent().Semantics);
    // Each SSRC brings its own leading blank, so none is left at the end.
    for (const SdpMediaSsrc ssrc : group->GetContent().SsrcIds.GetList()) {
        text->push_back(' ');
        SdpParseUtilities::AppendUnsigned(ssrc, text);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
