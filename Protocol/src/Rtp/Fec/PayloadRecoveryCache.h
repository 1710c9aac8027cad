#pragma once

#include "Common/Memory/Buffer2.h"
#include "Rtp/Fec/HeaderRecoveryBitStream.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// What one FEC packet gave back of its missing media packet: header bits and media data.
struct PayloadRecoveryCache {
    HeaderRecoveryBitStream headerRecoveryBitStream;
    memory::Buffer2 recoveredData;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
