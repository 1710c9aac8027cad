#pragma once

#include "Protocol/Sdp/ConnectionInformation.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// A media section with its remote candidates, in the order of its candidate lines.
struct SdpMediaAndCandidates {
    std::shared_ptr<SdpMedia> media;
    std::vector<ConnectionInformation> candidates;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
