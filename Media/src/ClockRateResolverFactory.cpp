/*
 * Creates clock rate resolvers from a media section of an SDP: the section's first clock rate
 * becomes the default and its full set of rates becomes the table. The caller's miss mode is
 * passed through unchanged.
 */
#include "Media/ClockRateResolverFactory.h"

#include "Common/System/Checks.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"

namespace tavrin {
namespace media {

std::shared_ptr<ClockRateResolver> ClockRateResolverFactory::CreateClockRateResolver(
    const std::shared_ptr<protocol::sdp::Sdp>& sdp, const ClockResolverResolutionMissMode& mode) const {
    // Exactly one section is required, since the rates of just the front one are used.
    TAVRIN_CHECK(sdp->GetSdpMedias().size() == 1, "Expected SDP [" << *sdp << "] to contain 1 media section");
    return CreateFromMedia(sdp->GetSdpMedias().front(), mode);
}

std::shared_ptr<ClockRateResolver> ClockRateResolverFactory::CreateFromMedia(
    const std::shared_ptr<protocol::sdp::SdpMedia>& media, const ClockResolverResolutionMissMode& mode) {
    const uint32_t defaultClockRate = protocol::sdp::SdpAccessHelper::GetFirstClockRate(media);
    return std::make_shared<ClockRateResolver>(mode, defaultClockRate,
                                               protocol::sdp::SdpAccessHelper::GetClockRates(media));
}

}  // namespace media
}  // namespace tavrin
