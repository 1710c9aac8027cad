#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Rtp/Fec/FecPacketHeader.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// An FEC packet: its header and its level-0 payload (the protected data). A message read from a
// payload shares the payload's bytes.
struct FecMessage {
    FecPacketHeader header;
    memory::Buffer2 level0Payload;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
