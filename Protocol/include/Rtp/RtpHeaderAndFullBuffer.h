#pragma once

#include "Common/Memory/IBuffer.h"
#include "Protocol/Rtp/IRtpHeader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// A received RTP packet as the RTP message handler hands it on: its parsed header and all its bytes.
struct RtpHeaderAndFullBuffer {
    std::shared_ptr<const IRtpHeader> header;
    std::shared_ptr<const memory::IBuffer> fullBuffer;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
