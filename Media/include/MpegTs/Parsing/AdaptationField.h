#pragma once

#include "Media/MpegTs/Parsing/AdaptationFieldHeader.h"
#include "Media/MpegTs/Parsing/ProgramClockReference.h"

#include <cstddef>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

// An adaptation field as read: what follows the flags byte besides the PCR (OPCR, splice countdown,
// private data, extension, stuffing) is counted, not kept.
struct AdaptationField {
    AdaptationFieldHeader header;
    boost::optional<ProgramClockReference> programClockReference;
    size_t stuffingBytesCount = 0;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
