#pragma once

#include "Common/Memory/Buffer2.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The authentication tag of an SRTP packet; shares the packet's storage.
struct RtpAuthenticationTag {
    memory::Buffer2 tag;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
