#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Pipeline/Payload.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace media {

// The time under which a buffer worker files a payload. Immutable; any thread may ask.
class IPayloadInsertionTimeStampStrategy {
public:
    virtual ~IPayloadInsertionTimeStampStrategy() = default;

    virtual boost::optional<environment::ITimeProvider::SteadyClockTimePoint> TryGetInsertionTimeStamp(
        const std::shared_ptr<const pipeline::Payload>& payload) const = 0;
};

}  // namespace media
}  // namespace tavrin
