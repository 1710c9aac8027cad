#pragma once

namespace tavrin {
namespace media {

// Makes the resolvers of a stream's RTP clock rate; holds no state.
class ClockRateResolverFactory final {};

}  // namespace media
}  // namespace tavrin
