#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionMessageType.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One item of a source description chunk: a type octet, a length octet and the content.
class IRtcpSourceDescriptionItem : public system::IPrintable {
public:
    virtual RtcpSourceDescriptionMessageType GetSourceDescriptionMessageType() const = 0;
    // On the wire: the two octets before the content and the content.
    virtual size_t GetSize() const = 0;
    virtual uint8_t GetContentLength() const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
