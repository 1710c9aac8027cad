#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpIndex.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the E flag and SRTCP index word from the first 4 bytes of the view.
class RtcpIndexReader {
public:
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, std::shared_ptr<RtcpIndex>* index) const;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
