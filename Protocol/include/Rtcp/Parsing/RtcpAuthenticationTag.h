#pragma once

#include "Common/Memory/Buffer2.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The authentication tag of an SRTCP packet; shares the packet's storage.
struct RtcpAuthenticationTag {
    memory::Buffer2 tag;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
