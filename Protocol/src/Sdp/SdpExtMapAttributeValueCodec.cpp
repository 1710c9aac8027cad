#include "Sdp/SdpExtMapAttributeValueCodec.h"

#include "Protocol/Sdp/SdpExtMapAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr std::string_view kBlanks = " \t";

bool IsExtensionId(HeaderExtensionElementId id) {
    return (id >= 1 && id <= 255) || (id >= 4096 && id <= 4351);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Byte by byte: find_first_of over a set looks each byte up in the set.
std::string_view SkipBlanks(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    return text.substr(start);
}

std::string_view NextWord(std::string_view* rest) {
    *rest = SkipBlanks(*rest);
    const std::size_t end = SdpParseUtilities::LengthBeforeBlank(*rest);
    const std::string_view word = rest->substr(0, end);
    rest->remove_prefix(end);
    return word;
}

}  // namespace

bool SdpExtMapAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                           std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view rest = value;
    const std::string_view idAndDirection = NextWord(&rest);
    const std::string_view uri = NextWord(&rest);
    std::string_view attributes = SkipBlanks(rest);
    // Most lines end with their URI: nothing is left to trim.
    if (!attributes.empty()) {
        attributes = attributes.substr(0, attributes.find_last_not_of(kBlanks) + 1);
    }
    if (!SdpParseUtilities::IsToken(uri)) {
        TAVRIN_SDP_PARSE_REPORT() << "Expect an id and a URI in extmap [" << value << "]";
        return false;
    }
    std::string_view idText = idAndDirection;
    boost::optional<std::string> direction;
    std::string_view directionText;
    if (SdpParseUtilities::TrySplit(idAndDirection, '/', &idText, &directionText)) {
        if (!directionText.empty() && !SdpParseUtilities::IsToken(directionText)) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to read the direction of extmap [" << value << "]";
            return false;
        }
        direction = SdpParseUtilities::ToText(directionText);
    }
    HeaderExtensionElementId id = 0;
    if (!SdpParseUtilities::TryParseUnsigned(idText, &id) || !IsExtensionId(id)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [id] field string [" << idText << "] to an extmap id";
        return false;
    }
    boost::optional<std::string> extensionAttributes;
    if (!attributes.empty()) {
        extensionAttributes = SdpParseUtilities::ToText(attributes);
    }
    *result = MakeSdpValue<SdpExtMapAttributeValue>(SdpExtMapAttributeValueContent(
        id, std::move(direction), SdpParseUtilities::ToText(uri), std::move(extensionAttributes)));
    return true;
}

bool SdpExtMapAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* extMap = dynamic_cast<const SdpExtMapAttributeValue*>(&value);
    if (extMap == nullptr) {
        return false;
    }
    const auto& content = extMap->GetContent();
    if (!IsExtensionId(content.Value) || !SdpParseUtilities::IsToken(content.URI) ||
        (content.Direction && !content.Direction->empty() && !SdpParseUtilities::IsToken(*content.Direction))) {
        return false;
    }
    SdpParseUtilities::AppendUnsigned(content.Value, text);
    if (content.Direction) {
        text->push_back('/');
        text->append(*content.Direction);
    }
    text->push_back(' ');
    text->append(content.URI);
    if (content.ExtensionAttributes && !content.ExtensionAttributes->empty()) {
        text->push_back(' ');
        text->append(*content.ExtensionAttributes);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
