#pragma once

#include "Media/ClockRateResolver.h"
#include "Media/ClockResolverResolutionMissMode.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {
class Sdp;
class SdpMedia;
}  // namespace sdp
}  // namespace protocol
namespace media {

// Makes the resolvers of a stream's RTP clock rate; holds no state.
class ClockRateResolverFactory final {
public:
    // From a description with exactly one media section; throws TavrinException otherwise.
    std::shared_ptr<ClockRateResolver> CreateClockRateResolver(const std::shared_ptr<protocol::sdp::Sdp>& sdp,
                                                               const ClockResolverResolutionMissMode& mode) const;

    // From one media section: the first payload type's rate as the default, and the rate of every
    // protocol of the m= line, the first payload type listed winning for a repeated protocol.
    static std::shared_ptr<ClockRateResolver> CreateFromMedia(const std::shared_ptr<protocol::sdp::SdpMedia>& media,
                                                              const ClockResolverResolutionMissMode& mode);
};

}  // namespace media
}  // namespace tavrin
