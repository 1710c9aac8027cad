#pragma once

#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// A holder of one media section.
struct SdpMediaContainer {
    std::shared_ptr<SdpMedia> media;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
