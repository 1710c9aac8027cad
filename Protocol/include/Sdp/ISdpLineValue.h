#pragma once

#include "Common/System/IKeyEquatable.h"
#include "Common/System/IKeyHashable.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/SdpLineValueType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// One line of a description. Immutable and shared. The key (KeyEquals, KeyHash) decides which lines
// of one level count as the same line; a level never holds two such lines.
class ISdpLineValue : public system::IPrintable,
                      public system::IKeyEquatable<ISdpLineValue>,
                      public system::IKeyHashable {
public:
    virtual SdpLineValueType GetType() const = 0;
    virtual bool CanBeSessionLevel() const = 0;
    virtual bool CanBeMediaLevel() const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
