/*
 * Prints the three parts of an interval, with N/A for an unset multiple or maximum.
 */
#include "Protocol/Sdp/SdpGenericIntervalAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// Needs a non-null interval_, which is dereferenced without a test.
void SdpGenericIntervalAttributeValueContent::Print(std::ostream* stream) const {
    *stream << "SdpGenericIntervalAttributeValueContent[Interval=" << interval_->interval.count() << "ms"
            << ", StdDevMultiple=";
    // Asks whether a multiple is set, so a multiple of 0 still prints as 0.
    if (interval_->stdDevMultiple) {
        *stream << *interval_->stdDevMultiple;
    } else {
        *stream << "N/A";
    }
    *stream << ", MaxInterval=";
    if (interval_->maxInterval) {
        *stream << interval_->maxInterval->count() << "ms";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
