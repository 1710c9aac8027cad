#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Stun/Parsing/StunAttributeType.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// One attribute of a STUN message. Immutable once made and shared by pointer between messages and
// threads; each supported type has its value class, every other type is a StunUnknownAttribute.
class IStunAttribute : public system::IPrintable {
public:
    ~IStunAttribute() override = default;

    // The type the attribute is written and looked up under.
    virtual StunAttributeType GetAttributeType() const = 0;
    // The value length: what the attribute header's length field carries, without padding.
    virtual size_t GetSize() const = 0;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
