#pragma once

#include "Common/System/IPrintable.h"

#include <cstddef>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The value of a key-type-value block; fixed once read.
class IRtcpTavrinValue : public system::IPrintable {
public:
    virtual std::string GetValueAsString() const = 0;
    // Its size on the wire.
    virtual size_t GetSize() const = 0;
    // Same class and same value; the width of an integer or decimal is not compared.
    virtual bool operator==(const IRtcpTavrinValue& other) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
