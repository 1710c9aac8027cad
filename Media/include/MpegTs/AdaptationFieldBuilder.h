#pragma once

#include "Media/MpegTs/Parsing/AdaptationField.h"
#include "Media/MpegTs/Parsing/ProgramClockReference.h"

#include <cstddef>
#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Builds an adaptation field of length 1 or more: the flags byte, the PCR when set, then stuffing. The
// one-byte field of length 0 is made by its users directly.
class AdaptationFieldBuilder final {
public:
    static constexpr uint8_t kMaximalAdaptationFieldLength = 183;

    AdaptationFieldBuilder& WithProgramClockReference(const parsing::ProgramClockReference& value) {
        programClockReference_ = value;
        return *this;
    }
    AdaptationFieldBuilder& WithStuffingBytesCount(size_t value) {
        stuffingBytesCount_ = value;
        return *this;
    }
    AdaptationFieldBuilder& WithElementaryStreamPriorityIndicator(bool value) {
        elementaryStreamPriorityIndicator_ = value;
        return *this;
    }
    AdaptationFieldBuilder& WithRandomAccessIndicator(bool value) {
        randomAccessIndicator_ = value;
        return *this;
    }

    // The adaptation_field_length byte: flags byte, PCR and stuffing. Throws TavrinException above 183,
    // which is all a packet has after its header and the length byte.
    uint8_t CalculateAdaptationFieldLength() const;
    parsing::AdaptationField Build() const;

private:
    boost::optional<parsing::ProgramClockReference> programClockReference_;
    size_t stuffingBytesCount_ = 0;
    bool elementaryStreamPriorityIndicator_ = false;
    bool randomAccessIndicator_ = false;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
