#pragma once

#include "Common/System/IKeyEquatable.h"
#include "Common/System/IKeyHashable.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The typed value of one a= line. Immutable and shared. Each value class fixes its key and the
// levels at which it may stand; KeyEquals is false for a value of another class.
class ISdpAttributeValue : public system::IPrintable,
                           public system::IKeyEquatable<ISdpAttributeValue>,
                           public system::IKeyHashable {
public:
    virtual SdpAttributeValueType GetAttributeType() const = 0;
    // False for a value written as the attribute name alone, without a colon.
    virtual bool HasValue() const = 0;
    virtual bool CanBeSessionLevel() const = 0;
    virtual bool CanBeMediaLevel() const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
