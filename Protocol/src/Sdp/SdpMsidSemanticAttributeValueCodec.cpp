/*
 * Converts between msid-semantic text and a value holding the semantic and a list of identifiers.
 * TryRead is lenient about blanks and TryWrite puts exactly one before each identifier, so " WMS a
 * b" is written back as "WMS a b".
 */
#include "Sdp/SdpMsidSemanticAttributeValueCodec.h"

#include "Protocol/Sdp/SdpMsidSemanticAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpMsidSemanticAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                 std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view rest = value;
    const std::size_t start = rest.find_first_not_of(' ');
    // substr throws when its start lies beyond the end, so a text of blanks alone becomes an empty
    // view, which then fails the token check.
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(start);
    SdpMsidSemanticAttributeValueContent content;
    // Without the skip above, a leading blank would make NextField return an empty semantic.
    const std::string_view semantic = SdpParseUtilities::NextField(&rest, ' ');
    if (!SdpParseUtilities::IsToken(semantic)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the semantic of msid-semantic [" << value << "]";
        return false;
    }
    content.MsidSemantic.assign(semantic.data(), semantic.size());
    // At most one identifier per blank left: the list is sized once.
    content.MsidList.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ' ')) + 1);
    while (!rest.empty()) {
        const std::string_view identifier = SdpParseUtilities::NextField(&rest, ' ');
        // Neighbouring blanks yield empty fields, which are passed over: "a  b" reserves three
        // places and stores two identifiers.
        if (!identifier.empty()) {
            if (!SdpParseUtilities::IsToken(identifier)) {
                TAVRIN_SDP_PARSE_REPORT() << "Unable to read the identifiers of msid-semantic [" << value << "]";
                return false;
            }
            content.MsidList.emplace_back(identifier);
        }
    }
    *result = MakeSdpValue<SdpMsidSemanticAttributeValue>(std::move(content));
    return true;
}

bool SdpMsidSemanticAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* semantic = dynamic_cast<const SdpMsidSemanticAttributeValue*>(&value);
    if (semantic == nullptr || !SdpParseUtilities::IsToken(semantic->GetContent().MsidSemantic)) {
        return false;
    }
    text->append(semantic->GetContent().MsidSemantic);
    for (const auto& identifier : semantic->GetContent().MsidList) {
        // An identifier with a blank inside would read back as two, so it is refused.
        if (!SdpParseUtilities::IsToken(identifier)) {
            return false;
        }
        text->push_back(' ');
        text->append(identifier);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
