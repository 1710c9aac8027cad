#include "Protocol/Sdp/SdpLineValueTables.h"

#include "Protocol/Sdp/SdpAttributeLineValue.h"

#include <array>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

template <typename Entries, typename Key>
auto* FindEntry(Entries& entries, Key key) {
    for (auto& entry : entries) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return static_cast<decltype(&entries.front().second)>(nullptr);
}

}  // namespace

void SdpLineValueTables::Assign(ISdpHasLineValue::LineValues lines) {
    lines_ = std::move(lines);
}

void SdpLineValueTables::Index() const {
    // Counted first, so that every list is allocated once at its size.
    std::array<uint32_t, 256> letters{};
    std::array<uint32_t, 256> attributeTypes{};
    std::size_t letterCount = 0;
    std::size_t attributeTypeCount = 0;
    for (const auto& line : lines_) {
        letterCount += letters[static_cast<uint8_t>(line->GetType())]++ == 0 ? 1 : 0;
        const auto* attributeLine = line->GetType() == SdpLineValueType::kAttribute
                                        ? dynamic_cast<const SdpAttributeLineValue*>(line.get())
                                        : nullptr;
        if (attributeLine != nullptr) {
            attributeTypeCount +=
                attributeTypes[static_cast<uint8_t>(attributeLine->GetAttributeType())]++ == 0 ? 1 : 0;
        }
    }
    linesByType_.reserve(letterCount);
    attributeLinesByType_.reserve(attributeTypeCount);
    for (const auto& line : lines_) {
        auto* ofType = FindEntry(linesByType_, line->GetType());
        if (ofType == nullptr) {
            linesByType_.emplace_back(line->GetType(), ISdpHasLineValue::LineValues());
            ofType = &linesByType_.back().second;
            ofType->reserve(letters[static_cast<uint8_t>(line->GetType())]);
        }
        ofType->push_back(line);
        if (line->GetType() != SdpLineValueType::kAttribute) {
            continue;
        }
        auto attributeLine = std::dynamic_pointer_cast<SdpAttributeLineValue>(line);
        if (!attributeLine) {
            continue;
        }
        const SdpAttributeValueType attributeType = attributeLine->GetAttributeType();
        auto* ofAttributeType = FindEntry(attributeLinesByType_, attributeType);
        if (ofAttributeType == nullptr) {
            attributeLinesByType_.emplace_back(attributeType, ISdpHasLineValue::AttributeLineValues());
            ofAttributeType = &attributeLinesByType_.back().second;
            ofAttributeType->reserve(attributeTypes[static_cast<uint8_t>(attributeType)]);
        }
        ofAttributeType->push_back(std::move(attributeLine));
    }
}

ISdpHasLineValue::LineValues SdpLineValueTables::InLineOrder(const SdpHasLineValueBuilder::LineContainer& lines) {
    ISdpHasLineValue::LineValues ordered;
    ordered.reserve(lines.size());
    for (const auto& entry : lines.get<SdpHasLineValueBuilder::ByLineNumber>()) {
        ordered.push_back(entry.GetLineValue());
    }
    return ordered;
}

std::size_t SdpLineValueTables::Count(SdpLineValueType type) const {
    const auto* found = FindLines(type);
    return found != nullptr ? found->size() : 0;
}

bool SdpLineValueTables::TryGetLines(SdpLineValueType type, ISdpHasLineValue::LineValues* lines) const {
    const auto* found = FindLines(type);
    if (found == nullptr) {
        return false;
    }
    *lines = *found;
    return true;
}

bool SdpLineValueTables::ContainsAttributeLines(SdpAttributeValueType type) const {
    return FindAttributeLines(type) != nullptr;
}

bool SdpLineValueTables::TryGetAttributeLines(SdpAttributeValueType type,
                                              ISdpHasLineValue::AttributeLineValues* lines) const {
    const auto* found = FindAttributeLines(type);
    if (found == nullptr) {
        return false;
    }
    *lines = *found;
    return true;
}

const ISdpHasLineValue::LineValues* SdpLineValueTables::FindLines(SdpLineValueType type) const {
    std::call_once(indexed_, [this] { Index(); });
    return FindEntry(linesByType_, type);
}

const ISdpHasLineValue::AttributeLineValues* SdpLineValueTables::FindAttributeLines(SdpAttributeValueType type) const {
    std::call_once(indexed_, [this] { Index(); });
    return FindEntry(attributeLinesByType_, type);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
