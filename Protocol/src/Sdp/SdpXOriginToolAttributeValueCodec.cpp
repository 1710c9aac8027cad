#include "Sdp/SdpXOriginToolAttributeValueCodec.h"

#include "Protocol/Sdp/SdpXOriginToolAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpXOriginToolAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view name = value;
    std::string_view version;
    SdpParseUtilities::TrySplit(value, ' ', &name, &version);
    if (!SdpParseUtilities::IsToken(name)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the name of x-origin-tool [" << value << "]";
        return false;
    }
    SdpXOriginToolAttributeValueContent content;
    content.Name = std::string(name);
    content.Version = std::string(version);
    *result = MakeSdpValue<SdpXOriginToolAttributeValue>(std::move(content));
    return true;
}

bool SdpXOriginToolAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* tool = dynamic_cast<const SdpXOriginToolAttributeValue*>(&value);
    if (tool == nullptr || !SdpParseUtilities::IsToken(tool->GetContent().Name)) {
        return false;
    }
    text->append(tool->GetContent().Name);
    if (!tool->GetContent().Version.empty()) {
        text->push_back(' ');
        text->append(tool->GetContent().Version);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
