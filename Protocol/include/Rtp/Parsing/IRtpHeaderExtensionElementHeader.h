#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The header of one header-extension element, as it stands on the wire (RFC 8285 sections 4.2
// and 4.3). Never changed once made.
class IRtpHeaderExtensionElementHeader : public system::IPrintable {
public:
    virtual sdp::HeaderExtensionElementId GetHeaderExtensionElementId() const = 0;
    // Data bytes that follow the header.
    virtual size_t GetHeaderExtensionElementLength() const = 0;
    // Header bytes.
    virtual size_t GetLength() const = 0;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
