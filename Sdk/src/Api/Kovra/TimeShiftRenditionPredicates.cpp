/*
 * Builds the functions that judge one manifest at a time, each answering whether a rendition is
 * accepted and how much it is preferred. The viewport predicate only ranks, the initial and
 * reject-all predicates only accept or refuse, and the bandwidth predicate wraps another one to
 * narrow what it accepts. Each captures its settings by value, so it can outlive the call that
 * made it.
 */
#include "Api/Kovra/TimeShiftRenditionPredicates.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Media/DVR/ChunkServerManifest.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using media::dvr::ChunkServerManifest;
using media::dvr::ChunkServerManifestAcceptingPredicateResult;

// Before C++17, static constexpr members need these definitions as soon as something binds a
// reference to them.
constexpr uint64_t TimeShiftRenditionPredicates::kSeekingBandwidthCap;
constexpr int32_t TimeShiftRenditionPredicates::kUnknownResolutionPreference;

TimeShiftRenditionPredicates::Predicate TimeShiftRenditionPredicates::CreateInitialPredicate(
    const tavrin::kovra::TimeShiftOptions& options) {
    const bool capped = options.lowerBandwidthWhileSeekingEnabled;
    return [capped](const std::shared_ptr<const ChunkServerManifest>& manifest) {
        if (!capped) {
            return ChunkServerManifestAcceptingPredicateResult{true, 0};
        }
        // At the cap, 600000 is accepted and 600001 refused. A manifest without an average
        // bandwidth is refused as well.
        const bool accepted = manifest->averageBandwidth && *manifest->averageBandwidth <= kSeekingBandwidthCap;
        return ChunkServerManifestAcceptingPredicateResult{accepted, 0};
    };
}

TimeShiftRenditionPredicates::Predicate TimeShiftRenditionPredicates::CreateViewportPredicate(
    const std::string& prefix, const std::shared_ptr<logging::Logger>& logger, uint64_t idealContentHeight) {
    return [prefix, logger, idealContentHeight](const std::shared_ptr<const ChunkServerManifest>& manifest) {
        int32_t preference = kUnknownResolutionPreference;
        if (manifest->resolution) {
            const uint64_t height = *manifest->resolution;
            // The smaller is taken from the larger because unsigned subtraction would wrap below
            // zero.
            const uint64_t distance =
                height < idealContentHeight ? idealContentHeight - height : height - idealContentHeight;
            // With an ideal height of 720, a 480 rendition gets -240 and a 1080 one -360, so 480
            // ranks higher; an exact match gets 0, the best possible.
            preference = -static_cast<int32_t>(static_cast<uint32_t>(distance));
        }
        TAVRIN_LOG(logger, Debug) << prefix << ": Calculated preference [" << preference
                                  << "] with ideal content height [" << idealContentHeight << "] for manifest ["
                                  << *manifest << "]";
        return ChunkServerManifestAcceptingPredicateResult{true, preference};
    };
}

TimeShiftRenditionPredicates::Predicate TimeShiftRenditionPredicates::CreateBandwidthLimitedPredicate(
    const Predicate& predicate, system::BitsPerSecond limit) {
    return [predicate, limit](const std::shared_ptr<const ChunkServerManifest>& manifest) {
        ChunkServerManifestAcceptingPredicateResult result = predicate(manifest);
        // Unlike the initial predicate, this leaves the wrapped verdict alone when the bandwidth
        // is unknown. The preference is never changed.
        if (manifest->averageBandwidth) {
            result.isAccepted = result.isAccepted && limit.GetValue() >= *manifest->averageBandwidth;
        }
        return result;
    };
}

TimeShiftRenditionPredicates::Predicate TimeShiftRenditionPredicates::CreateRejectAllPredicate() {
    return [](const std::shared_ptr<const ChunkServerManifest>&) {
        return ChunkServerManifestAcceptingPredicateResult{false, 0};
    };
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
