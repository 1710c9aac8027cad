#pragma once

#include <chrono>
#include <exception>
#include <memory>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

#include "Common/Observable/IObservable.h"
#include "Media/DVR/ChunkWithInfo.h"

namespace tavrin {
namespace media {
namespace dvr {

// A chunk as a DVR section hands it to the chunk queue.
struct ChunkWithSectionInfo {
    using SectionDurationObservable =
        observable::IObservable<boost::optional<std::chrono::microseconds>, std::exception>;

    ChunkWithInfo chunkWithInfo;
    boost::posix_time::ptime sectionStartTime;
    // The section's desired duration as it changes; none: the section has no end.
    std::shared_ptr<SectionDurationObservable> sectionDuration;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
