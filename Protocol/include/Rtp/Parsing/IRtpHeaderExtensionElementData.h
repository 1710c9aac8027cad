#pragma once

#include "Common/System/IPrintable.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The data of one header-extension element. Never changed once its reader has filled it.
class IRtpHeaderExtensionElementData : public system::IPrintable {
public:
    // Data bytes on the wire.
    virtual size_t GetLength() const = 0;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
