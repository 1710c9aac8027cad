#include "Protocol/Sdp/SdpLineValueTables.h"

#include "Protocol/Sdp/SdpAttributeLineValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpLineValueTables::Add(const std::shared_ptr<ISdpLineValue>& line) {
    lines_.push_back(line);
    linesByType_[line->GetType()].push_back(line);
    if (auto attributeLine = std::dynamic_pointer_cast<SdpAttributeLineValue>(line)) {
        attributeLinesByType_[attributeLine->GetAttributeType()].push_back(std::move(attributeLine));
    }
}

void SdpLineValueTables::AddAll(const SdpHasLineValueBuilder::LineContainer& lines) {
    for (const auto& entry : lines.get<SdpHasLineValueBuilder::ByLineNumber>()) {
        Add(entry.GetLineValue());
    }
}

std::size_t SdpLineValueTables::Count(SdpLineValueType type) const {
    const auto found = linesByType_.find(type);
    return found != linesByType_.end() ? found->second.size() : 0;
}

bool SdpLineValueTables::TryGetLines(SdpLineValueType type, ISdpHasLineValue::LineValues* lines) const {
    const auto found = linesByType_.find(type);
    if (found == linesByType_.end()) {
        return false;
    }
    *lines = found->second;
    return true;
}

bool SdpLineValueTables::ContainsAttributeLines(SdpAttributeValueType type) const {
    return attributeLinesByType_.find(type) != attributeLinesByType_.end();
}

bool SdpLineValueTables::TryGetAttributeLines(SdpAttributeValueType type,
                                              ISdpHasLineValue::AttributeLineValues* lines) const {
    const auto found = attributeLinesByType_.find(type);
    if (found == attributeLinesByType_.end()) {
        return false;
    }
    *lines = found->second;
    return true;
}

const ISdpHasLineValue::LineValues* SdpLineValueTables::FindLines(SdpLineValueType type) const {
    const auto found = linesByType_.find(type);
    return found != linesByType_.end() ? &found->second : nullptr;
}

const ISdpHasLineValue::AttributeLineValues* SdpLineValueTables::FindAttributeLines(SdpAttributeValueType type) const {
    const auto found = attributeLinesByType_.find(type);
    return found != attributeLinesByType_.end() ? &found->second : nullptr;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
