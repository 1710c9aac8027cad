#include "SequenceNumberBasedInvalidRtpTimeStampDetector.h"

#include <algorithm>
#include <ostream>

namespace tavrin {
namespace media {

SequenceNumberBasedInvalidRtpTimeStampDetector::SequenceNumberBasedInvalidRtpTimeStampDetector(
    pipeline::MediaProtocol mediaProtocol, size_t windowSize)
    : mediaProtocol_(mediaProtocol), rtpSlopes_(std::max<size_t>(windowSize, 1)) {
    sorted_.reserve(rtpSlopes_.capacity());
}

bool SequenceNumberBasedInvalidRtpTimeStampDetector::IsRtpTimeStampValid(
    const std::shared_ptr<pipeline::Payload>& payload) {
    if (payload->GetMediaProtocol() != mediaProtocol_) {
        return true;
    }
    if (lastValidPayload_ == nullptr) {
        lastValidPayload_ = payload;
        return true;
    }
    const uint64_t step = payload->GetSequenceNumber() - lastValidPayload_->GetSequenceNumber();
    if (step == 0) {
        return false;
    }
    const uint64_t slope = (payload->GetRtpTimeStamp() - lastValidPayload_->GetRtpTimeStamp()) / step;
    rtpSlopes_.push_back(slope);
    if (slope != Median()) {
        return false;
    }
    lastValidPayload_ = payload;
    return true;
}

uint64_t SequenceNumberBasedInvalidRtpTimeStampDetector::Median() const {
    sorted_.assign(rtpSlopes_.begin(), rtpSlopes_.end());
    const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(sorted_.size() / 2);
    std::nth_element(sorted_.begin(), middle, sorted_.end());
    return *middle;
}

void SequenceNumberBasedInvalidRtpTimeStampDetector::Print(std::ostream* stream) const {
    *stream << "SequenceNumberBasedInvalidRtpTimeStampDetector[";
    if (lastValidPayload_ != nullptr) {
        *stream << "LastValidPayload=" << *lastValidPayload_;
        if (!rtpSlopes_.empty()) {
            *stream << ", MedianRtpSlope=" << Median();
        }
    }
    *stream << "]";
}

}  // namespace media
}  // namespace tavrin
