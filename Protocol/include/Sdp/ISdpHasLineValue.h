#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpLineValueType.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

class SdpAttributeLineValue;

// The lines of one level of a description: a session (Sdp) or a media section (SdpMedia). Read-only
// once built; only the list of registrations, objects that live as long as the holder, changes.
class ISdpHasLineValue : public system::IPrintable {
public:
    using LineValues = std::vector<std::shared_ptr<ISdpLineValue>>;
    using AttributeLineValues = std::vector<std::shared_ptr<SdpAttributeLineValue>>;

    // Number of lines of the letter; 0 when there is none.
    virtual std::size_t Count(SdpLineValueType type) const = 0;
    // The lines of the letter in line order; false, and *lines untouched, when there is none.
    virtual bool TryGetLines(SdpLineValueType type, LineValues* lines) const = 0;
    virtual bool ContainsAttributeLines(SdpAttributeValueType type) const = 0;
    // The attribute lines of the type in line order; false, and *lines untouched, when there is none.
    virtual bool TryGetAttributeLines(SdpAttributeValueType type, AttributeLineValues* lines) const = 0;
    virtual const LineValues& GetLineValues() const = 0;
    // The lines of the letter, or of the attribute type, without a copy; null when there is none.
    // The lists live as long as the holder.
    virtual const LineValues* FindLines(SdpLineValueType type) const = 0;
    virtual const AttributeLineValues* FindAttributeLines(SdpAttributeValueType type) const = 0;
    virtual LineValues::const_iterator LineValuesBegin() const = 0;
    virtual LineValues::const_iterator LineValuesEnd() const = 0;

    // Takes ownership; the registration ends with this holder. Safe from any thread.
    virtual void AddDisposableRegistration(std::unique_ptr<disposable::IDisposable> registration) = 0;
    // Hands every registration to the target, which then ends them. Must not overlap other
    // registration calls on this holder.
    virtual void TransferDisposableRegistration(const std::shared_ptr<ISdpHasLineValue>& target) = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
