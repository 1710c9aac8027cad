#pragma once

#include "Media/MpegTs/Parsing/Pes/PresentationTimestamp.h"
#include "Media/MpegTs/Parsing/Pes/PtsDtsIndicator.h"

#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Builds the 5-byte PTS of a PES header from a 90 kHz count, of which the low 33 bits are kept. The
// prefix is 0010 (PTS only), the only form the system writes.
class PresentationTimestampBuilder final {
public:
    PresentationTimestampBuilder& WithTimeStampIn90kHzUnits(uint64_t value) {
        timeStampIn90kHzUnits_ = value;
        return *this;
    }
    PresentationTimestampBuilder& WithPtsDtsIndicator(parsing::pes::PtsDtsIndicator value) {
        ptsDtsIndicator_ = value;
        return *this;
    }

    // Throws TavrinException when a field is unset.
    void CheckFields() const;
    parsing::pes::PresentationTimestamp Build() const;

private:
    boost::optional<uint64_t> timeStampIn90kHzUnits_;
    boost::optional<parsing::pes::PtsDtsIndicator> ptsDtsIndicator_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
