/*
 * Maps a selection strategy to a new selector object; each selector is handed the same shared
 * utilities, so the factory holds no state of its own per selector.
 */
#include "Api/Express/StreamSelectorStrategyFactory.h"

#include "Api/Express/HighAvailabilityStreamSelector.h"
#include "Api/Express/MostRecentStreamSelector.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

std::shared_ptr<IStreamSelector> StreamSelectorStrategyFactory::CreateStrategy(
    const tavrin::express::StreamSelectionStrategy& strategy) const {
    switch (strategy) {
        case tavrin::express::StreamSelectionStrategy::MostRecent:
            return std::make_shared<MostRecentStreamSelector>(streamSelectorUtilities_);
        case tavrin::express::StreamSelectionStrategy::HighAvailability:
            return std::make_shared<HighAvailabilityStreamSelector>(streamSelectorUtilities_);
    }
    // The switch has no default label, so a value that matches neither case arrives here.
    TAVRIN_FAIL("Attempting to create unknown strategy [" << strategy << "]");
    return nullptr;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
