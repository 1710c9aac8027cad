#pragma once

#include "Media/PlayoutDelay/PlayoutDelayOffsetSource.h"

#include "Common/Environment/ITimeProvider.h"

#include <chrono>

namespace tavrin {
namespace media {
namespace playoutdelay {

// One rule of the playout delay offset: sees the offset and source proposed so far, may replace
// them, and vetoes the whole evaluation by answering false.
class IPlayoutDelayOffsetStrategy {
public:
    virtual ~IPlayoutDelayOffsetStrategy() = default;

    virtual bool TryUpdateOffset(const environment::ITimeProvider::SteadyClockTimePoint& now,
                                 const std::chrono::milliseconds& currentOffset, PlayoutDelayOffsetSource* source,
                                 std::chrono::milliseconds* newOffset) = 0;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
