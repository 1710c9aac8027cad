#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the sender SSRC from the first 4 bytes of the view (the packet sliced at offset 4).
class RtcpSenderSsrcReader {
public:
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, RtcpSenderSsrc* ssrc) const {
        if (view.GetSize() < 4) {
            WarnTooShort(view.GetSize());
            return false;
        }
        ssrc->ssrcIdentifier = RtcpParsingUtilities::ReadUInt32(view, 0);
        return true;
    }

private:
    static void WarnTooShort(size_t size);
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
