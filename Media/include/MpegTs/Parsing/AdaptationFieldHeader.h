#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

// The length byte and flags byte of an adaptation field; a field of length 0 has no flags byte and
// every flag false.
struct AdaptationFieldHeader {
    uint8_t adaptationFieldLength = 0;
    bool adaptationFieldExtensionFlag = false;
    bool transportPrivateDataFlag = false;
    bool splicingPointFlag = false;
    bool opcrFlag = false;
    bool programClockReferenceFlag = false;
    bool elementaryStreamPriorityIndicator = false;
    bool randomAccessIndicator = false;
    bool discontinuityIndicator = false;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
