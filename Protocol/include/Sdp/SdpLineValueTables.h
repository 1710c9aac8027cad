#pragma once

#include "Protocol/Sdp/ISdpHasLineValue.h"
#include "Protocol/Sdp/SdpHasLineValueBuilder.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The three views of the lines of one level that Sdp and SdpMedia answer their lookups from: all
// lines in line order, the lines by letter and the attribute lines by attribute type. They share the
// same line objects. The lists by letter and by type are filled once, by the first lookup that needs
// them (on whichever thread makes it), so a level that is only written or walked never pays for them.
class SdpLineValueTables {
public:
    SdpLineValueTables() = default;
    SdpLineValueTables(const SdpLineValueTables&) = delete;
    SdpLineValueTables& operator=(const SdpLineValueTables&) = delete;

    // Takes the lines, in their order; called once, on empty tables.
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
    // Fills the lists by letter and by type from the lines, once.
    void Index() const;

    ISdpHasLineValue::LineValues lines_;
    mutable std::once_flag indexed_;
    // A level holds a handful of letters and attribute types: their lists, each sized once, are
    // found by a walk.
    mutable std::vector<std::pair<SdpLineValueType, ISdpHasLineValue::LineValues>> linesByType_;
    mutable std::vector<std::pair<SdpAttributeValueType, ISdpHasLineValue::AttributeLineValues>> attributeLinesByType_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
