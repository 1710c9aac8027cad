#pragma once

#include "Media/ISenderReportInfo.h"

#include <cstdint>
#include <memory>
#include <ostream>

namespace tavrin {
namespace media {

// A sender report whose NTP time stamp the sender report monitor corrected by its NTP offset.
class NtpAdjustedSenderReportInfo final : public ISenderReportInfo {
public:
    NtpAdjustedSenderReportInfo(const std::shared_ptr<const ISenderReportInfo>& inner, uint64_t adjustedNtpTimeStamp)
        : inner_(inner), adjustedNtpTimeStamp_(adjustedNtpTimeStamp) {}

    uint64_t GetRtpTimeStamp() const override { return inner_->GetRtpTimeStamp(); }
    uint64_t GetNtpTimeStamp() const override { return adjustedNtpTimeStamp_; }
    pipeline::PayloadIdentifier GetSsrc() const override { return inner_->GetSsrc(); }
    void Print(std::ostream* stream) const override {
        *stream << "NtpAdjustedSenderReportInfo[Inner=" << *inner_ << ", AdjustedNtpTimeStamp=" << adjustedNtpTimeStamp_
                << "]";
    }

private:
    const std::shared_ptr<const ISenderReportInfo> inner_;
    const uint64_t adjustedNtpTimeStamp_;
};

}  // namespace media
}  // namespace tavrin
