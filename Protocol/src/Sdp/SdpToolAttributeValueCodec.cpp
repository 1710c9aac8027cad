/*
 * Translates between the text of a tool attribute and its content, a token as name and an optional
 * version behind a blank.
 */
#include "Sdp/SdpToolAttributeValueCodec.h"

#include "Protocol/Sdp/SdpToolAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpToolAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                         std::shared_ptr<ISdpAttributeValue>* result) const {
    // Preset for a value without a blank, which is all name.
    std::string_view name = value;
    std::string_view version;
    // "abc 1.2" gives the name abc and the version 1.2, while "abc " gives the name alone, because
    // an empty version counts as none.
    const bool hasVersion = SdpParseUtilities::TrySplit(value, ' ', &name, &version) && !version.empty();
    if (!SdpParseUtilities::IsToken(name)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the name of tool [" << value << "]";
        return false;
    }
    SdpToolAttributeValueContent content;
    content.Name = std::string(name);
    if (hasVersion) {
        content.Version = std::string(version);
    }
    *result = MakeSdpValue<SdpToolAttributeValue>(std::move(content));
    return true;
}

bool SdpToolAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* tool = dynamic_cast<const SdpToolAttributeValue*>(&value);
    if (tool == nullptr || !SdpParseUtilities::IsToken(tool->GetContent().Name)) {
        return false;
    }
    text->append(tool->GetContent().Name);
    const auto& version = tool->GetContent().Version;
    // An empty version is written like an absent one, without the blank, to agree with what
    // TryRead makes of it.
    if (version && !version->empty()) {
        text->push_back(' ');
        text->append(*version);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
