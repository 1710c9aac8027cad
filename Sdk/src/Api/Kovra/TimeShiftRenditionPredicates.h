#pragma once

#include "Sdk/Kovra/TimeShiftOptions.h"

#include "Common/System/BitsPerSecond.h"
#include "Media/DVR/AcceptableChunkServerSearch.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace sdk {
namespace api {
namespace kovra {

// The verdicts by which a replay's switching chunk server picks renditions.
class TimeShiftRenditionPredicates final {
public:
    using Predicate = media::dvr::ChunkServerManifestAcceptingPredicate;

    // While seeking with lowered bandwidth is enabled, renditions above this are refused until the viewport is known.
    static constexpr uint64_t kSeekingBandwidthCap = 600000;
    // The preference of a rendition whose height is unknown.
    static constexpr int32_t kUnknownResolutionPreference = -10000;

    static Predicate CreateInitialPredicate(const tavrin::kovra::TimeShiftOptions& options);
    // Prefers the rendition whose height is closest to the ideal one; prefix begins every log line.
    static Predicate CreateViewportPredicate(const std::string& prefix, const std::shared_ptr<logging::Logger>& logger,
                                             uint64_t idealContentHeight);
    // Refuses, besides what predicate refuses, renditions whose average bandwidth exceeds the limit.
    static Predicate CreateBandwidthLimitedPredicate(const Predicate& predicate, system::BitsPerSecond limit);
    static Predicate CreateRejectAllPredicate();
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
