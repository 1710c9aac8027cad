/*
 * Translates between the text of an ssrc attribute and SdpSsrcAttributeValue. Names with an
 * enumerator go through two mirrored functions, one for each direction, so a name added to one has
 * to be added to the other. Other names are kept as text, and the writer refuses those that would
 * read back as something else.
 */
#include "Sdp/SdpSsrcAttributeValueCodec.h"

#include "Protocol/Sdp/SdpSsrcAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

// The name that stands for kUnknownAttribute without a text of its own. It has to stay the same as
// the literal in KnownAttributeName, or such a value would read back as a text name.
constexpr std::string_view kUnknownAttributeName = "unknown attribute";

// The comparison is exact, case included: "CNAME" gives none and is then kept as a text name.
boost::optional<SdpSsrcAttributeValueType> KnownAttribute(std::string_view name) {
    if (name == "cname") {
        return SdpSsrcAttributeValueType::kCname;
    }
    if (name == "msid") {
        return SdpSsrcAttributeValueType::kMsid;
    }
    if (name == "mslabel") {
        return SdpSsrcAttributeValueType::kMslabel;
    }
    if (name == "label") {
        return SdpSsrcAttributeValueType::kLabel;
    }
    return boost::none;
}

const char* KnownAttributeName(SdpSsrcAttributeValueType attribute) {
    switch (attribute) {
        case SdpSsrcAttributeValueType::kCname:
            return "cname";
        case SdpSsrcAttributeValueType::kMsid:
            return "msid";
        case SdpSsrcAttributeValueType::kMslabel:
            return "mslabel";
        case SdpSsrcAttributeValueType::kLabel:
            return "label";
        case SdpSsrcAttributeValueType::kUnknownAttribute:
            return "unknown attribute";
    }
    // Null for a value that no case names, which makes TryWrite fail.
    return nullptr;
}

}  // namespace

bool SdpSsrcAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                         std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view ssrcText;
    std::string_view attribute;
    if (!SdpParseUtilities::TrySplit(value, ' ', &ssrcText, &attribute)) {
        TAVRIN_SDP_PARSE_REPORT() << "Expected to find delimiter [ ] in ssrc [" << value << "] starting at index [0]";
        return false;
    }
    SdpMediaSsrc ssrc = 0;
    if (!SdpParseUtilities::TryParseUnsigned(ssrcText, &ssrc)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [ssrc] field string [" << ssrcText << "] to [SdpMediaSsrc]";
        return false;
    }
    // Preset for an attribute without ':', where the whole text is the name and no value is
    // stored. With one, "cname:abc" gives the name cname and the value abc, and "cname:" gives an
    // empty value, which is not the same as none: the writer puts the ':' back for it.
    std::string_view name = attribute;
    std::string_view text;
    boost::optional<std::string> attributeValue;
    if (SdpParseUtilities::TrySplit(attribute, ':', &name, &text)) {
        attributeValue = SdpParseUtilities::ToText(text);
    }
    // Catches a value such as "1234 :abc", where nothing stands before the ':'.
    if (name.empty()) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the attribute name of ssrc [" << value << "]";
        return false;
    }
    if (const auto known = KnownAttribute(name)) {
        *result = MakeSdpValue<SdpSsrcAttributeValue>(ssrc, *known, std::move(attributeValue));
    } else if (name == kUnknownAttributeName) {
        *result = MakeSdpValue<SdpSsrcAttributeValue>(ssrc, SdpSsrcAttributeValueType::kUnknownAttribute,
                                                      std::move(attributeValue));
    } else {
        *result = MakeSdpValue<SdpSsrcAttributeValue>(ssrc, SdpParseUtilities::ToText(name), std::move(attributeValue));
    }
    return true;
}

bool SdpSsrcAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* ssrc = dynamic_cast<const SdpSsrcAttributeValue*>(&value);
    if (ssrc == nullptr) {
        return false;
    }
    const auto& unknownName = ssrc->GetUnknownAttributeName();
    const char* knownName = KnownAttributeName(ssrc->GetAttribute());
    // A text name must survive being read back: an empty one is rejected by TryRead, a ':' would
    // cut the name short, and a known name or "unknown attribute" would come back as an
    // enumerator. Without a text name, the enumerator itself must have one. Nothing has been
    // appended yet, so a refusal leaves text as it was.
    if (unknownName ? (unknownName->empty() || unknownName->find(':') != std::string::npos ||
                       KnownAttribute(*unknownName) || *unknownName == kUnknownAttributeName)
                    : knownName == nullptr) {
        return false;
    }
    SdpParseUtilities::AppendUnsigned(ssrc->GetSsrc(), text);
    text->push_back(' ');
    text->append(unknownName ? *unknownName : std::string(knownName));
    if (ssrc->GetValue()) {
        text->push_back(':');
        text->append(*ssrc->GetValue());
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
