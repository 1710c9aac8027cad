#pragma once

#include "Media/IPayloadInsertionTimeStampStrategy.h"

namespace tavrin {
namespace media {

// Files a payload under its presentation time; a payload without one has no insertion time (reported).
class PresentationPayloadInsertionTimeStampStrategy final : public IPayloadInsertionTimeStampStrategy {
public:
    boost::optional<environment::ITimeProvider::SteadyClockTimePoint> TryGetInsertionTimeStamp(
        const std::shared_ptr<const pipeline::Payload>& payload) const override;
};

}  // namespace media
}  // namespace tavrin
