#include "Protocol/Sdp/SdpAccessHelper.h"

#include "Common/System/InputDropCounter.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/SdpToolAttributeValue.h"
#include "Protocol/Sdp/SdpXOriginToolAttributeValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

system::InputDropCounter duplicateEntryDrops("sdp-duplicate-entry");

// Name to version over the lines of one attribute type; a repeated name is reported and the later
// line wins. Lines of another value class (never made by the readers) are passed over.
template <typename TValue, typename TGetVersion>
SdpAccessHelper::ToolVersions CollectTools(const ISdpHasLineValue& holder, SdpAttributeValueType type,
                                           TGetVersion getVersion) {
    SdpAccessHelper::ToolVersions tools;
    const auto* lines = holder.FindAttributeLines(type);
    if (lines == nullptr) {
        return tools;
    }
    for (const auto& line : *lines) {
        const auto* tool = dynamic_cast<const TValue*>(line->GetAttributeValue().get());
        if (tool == nullptr) {
            continue;
        }
        const auto& content = tool->GetContent();
        if (tools.count(content.Name) != 0) {
            TAVRIN_DROP_INPUT(duplicateEntryDrops)
                << "There should only be one SDP entry per name, but we found multiple for name [" << content.Name
                << "]";
        }
        tools[content.Name] = getVersion(content);
    }
    return tools;
}

}  // namespace

SdpAccessHelper::ToolVersions SdpAccessHelper::GetTools(const std::shared_ptr<ISdpHasLineValue>& holder) {
    return CollectTools<SdpToolAttributeValue>(
        *holder, SdpAttributeValueType::kTool,
        [](const SdpToolAttributeValueContent& content) { return content.Version ? *content.Version : std::string(); });
}

SdpAccessHelper::ToolVersions SdpAccessHelper::SdpHasLineValueAccessHelper::GetXOriginTools(
    const std::shared_ptr<ISdpHasLineValue>& holder) {
    return CollectTools<SdpXOriginToolAttributeValue>(
        *holder, SdpAttributeValueType::kXOriginTool,
        [](const SdpXOriginToolAttributeValueContent& content) { return content.Version; });
}

SdpAccessHelper::ToolVersions SdpAccessHelper::GetXOriginTools(const std::shared_ptr<SdpMedia>& media) {
    auto tools = SdpHasLineValueAccessHelper::GetXOriginTools(media);
    if (const std::shared_ptr<ISdpHasLineValue> sdp = media->GetParentSdp().lock()) {
        for (auto& entry : SdpHasLineValueAccessHelper::GetXOriginTools(sdp)) {
            tools.insert(std::move(entry));
        }
    }
    return tools;
}

bool SdpAccessHelper::TryGetSdpOrigination(const std::shared_ptr<SdpMedia>& media,
                                           XSdpOriginationValueType* origination) {
    SdpStringEnum<XSdpOriginationValueType> scratch("unknown", XSdpOriginationValueType::kUnknown);
    if (!TryGetGenericSingle(std::shared_ptr<ISdpHasLineValue>(media), SdpAttributeValueType::kXSdpOrigination,
                             &scratch)) {
        return false;
    }
    *origination = scratch.GetValue();
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
