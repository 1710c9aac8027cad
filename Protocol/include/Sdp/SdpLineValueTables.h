#pragma once

#include "Protocol/Sdp/ISdpHasLineValue.h"
#include "Protocol/Sdp/SdpHasLineValueBuilder.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace sdp {

// The three views of the lines of one level that Sdp and SdpMedia answer their lookups from, filled
// once: all lines in line order, the lines by letter and the attribute lines by attribute type.
// They share the same line objects.
class SdpLineValueTables {
public:
    // Appends the line to its views.
    void Add(const std::shared_ptr<ISdpLineValue>& line);
    // Appends every line of the table in ascending line number.
    void AddAll(const SdpHasLineValueBuilder::LineContainer& lines);

    std::size_t Count(SdpLineValueType type) const;
    bool TryGetLines(SdpLineValueType type, ISdpHasLineValue::LineValues* lines) const;
    bool ContainsAttributeLines(SdpAttributeValueType type) const;
    bool TryGetAttributeLines(SdpAttributeValueType type, ISdpHasLineValue::AttributeLineValues* lines) const;
    const ISdpHasLineValue::LineValues& GetLineValues() const { return lines_; }
    const ISdpHasLineValue::LineValues* FindLines(SdpLineValueType type) const;
    const ISdpHasLineValue::AttributeLineValues* FindAttributeLines(SdpAttributeValueType type) const;

private:
    std::unordered_map<SdpLineValueType, ISdpHasLineValue::LineValues> linesByType_;
    std::unordered_map<SdpAttributeValueType, ISdpHasLineValue::AttributeLineValues> attributeLinesByType_;
    ISdpHasLineValue::LineValues lines_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
