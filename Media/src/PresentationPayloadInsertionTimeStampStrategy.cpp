/*
 * Uses a payload's own timestamp as its insertion time, provided it is a presentation timestamp; a
 * payload with another representation trips the debug assertion and, where execution continues,
 * yields boost::none.
 */
#include "Media/PresentationPayloadInsertionTimeStampStrategy.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {

boost::optional<environment::ITimeProvider::SteadyClockTimePoint>
PresentationPayloadInsertionTimeStampStrategy::TryGetInsertionTimeStamp(
    const std::shared_ptr<const pipeline::Payload>& payload) const {
    if (payload->GetTimeStampRepresentation() == pipeline::TimeStampRepresentation::kPresentation) {
        return environment::ITimeProvider::SteadyClockTimePoint(payload->GetTimeStamp());
    }
    TAVRIN_DEBUG_ASSERT(false, "Attempting to extract presentation timestamp from payload without one: " << *payload);
    return boost::none;
}

}  // namespace media
}  // namespace tavrin
