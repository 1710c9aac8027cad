#pragma once

#include "Protocol/Sdp/ISdpHasLineValue.h"
#include "Protocol/Sdp/SdpHasLineValueBuilder.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The three views of the lines of one level that Sdp and SdpMedia answer their lookups from, filled
// once: all lines in line order, the lines by letter and the attribute lines by attribute type.
// They share the same line objects.
class SdpLineValueTables {
public:
    // Fills the views with the lines, in their order; called once, on empty tables.
    void Assign(ISdpHasLineValue::LineValues lines);
    std::size_t Count(SdpLineValueType type) const;
    bool TryGetLines(SdpLineValueType type, ISdpHasLineValue::LineValues* lines) const;
    bool ContainsAttributeLines(SdpAttributeValueType type) const;
    bool TryGetAttributeLines(SdpAttributeValueType type, ISdpHasLineValue::AttributeLineValues* lines) const;
    const ISdpHasLineValue::LineValues& GetLineValues() const { return lines_; }
    const ISdpHasLineValue::LineValues* FindLines(SdpLineValueType type) const;
    const ISdpHasLineValue::AttributeLineValues* FindAttributeLines(SdpAttributeValueType type) const;

    // The lines of a builder's table in ascending line number.
    static ISdpHasLineValue::LineValues InLineOrder(const SdpHasLineValueBuilder::LineContainer& lines);

private:
    // A level holds a handful of letters and attribute types: their lists, each sized once, are
    // found by a walk.
    std::vector<std::pair<SdpLineValueType, ISdpHasLineValue::LineValues>> linesByType_;
    std::vector<std::pair<SdpAttributeValueType, ISdpHasLineValue::AttributeLineValues>> attributeLinesByType_;
    ISdpHasLineValue::LineValues lines_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
