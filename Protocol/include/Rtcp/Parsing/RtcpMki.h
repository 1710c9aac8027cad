#pragma once

#include "Common/Memory/Buffer2.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The master key identifier of an SRTCP packet. No packet the system reads or writes has one.
struct RtcpMki {
    memory::Buffer2 mki;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
