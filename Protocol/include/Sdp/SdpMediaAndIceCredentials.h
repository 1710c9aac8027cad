#pragma once

#include "Protocol/Sdp/IceCredentials.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// A media section with the ICE credentials read for it.
struct SdpMediaAndIceCredentials {
    std::shared_ptr<SdpMedia> media;
    IceCredentials credentials;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
