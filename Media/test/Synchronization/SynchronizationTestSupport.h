#pragma once

#include "Media/ISenderReportInfo.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>

namespace tavrin {
namespace media {
namespace test {

// A sender report as a test writes it.
class TestSenderReport final : public ISenderReportInfo {
public:
    TestSenderReport(uint64_t ssrc, uint64_t rtpTimeStamp, uint64_t ntpTimeStamp)
        : ssrc_(ssrc), rtpTimeStamp_(rtpTimeStamp), ntpTimeStamp_(ntpTimeStamp) {}

    uint64_t GetRtpTimeStamp() const override { return rtpTimeStamp_; }
    uint64_t GetNtpTimeStamp() const override { return ntpTimeStamp_; }
    pipeline::PayloadIdentifier GetSsrc() const override { return pipeline::PayloadIdentifier(ssrc_); }
    void Print(std::ostream* stream) const override {
        *stream << "TestSenderReport[Ssrc=" << ssrc_ << ", Rtp=" << rtpTimeStamp_ << ", Ntp=" << ntpTimeStamp_ << "]";
    }

private:
    const uint64_t ssrc_;
    const uint64_t rtpTimeStamp_;
    const uint64_t ntpTimeStamp_;
};

// The NTP time stamp of a count of microseconds, its fraction rounded up so that reading it back
// (truncating) gives the same count.
inline uint64_t Ntp(int64_t microseconds) {
    const uint64_t seconds = static_cast<uint64_t>(microseconds / 1000000);
    const double remainder = static_cast<double>(microseconds % 1000000);
    const uint64_t fraction = static_cast<uint64_t>(std::ceil(remainder * 4294967296.0 / 1000000.0));
    return (seconds << 32) + fraction;
}

inline std::shared_ptr<const ISenderReportInfo> Report(uint64_t ssrc, uint64_t rtpTimeStamp, int64_t ntpMicroseconds) {
    return std::make_shared<const TestSenderReport>(ssrc, rtpTimeStamp, Ntp(ntpMicroseconds));
}

}  // namespace test
}  // namespace media
}  // namespace tavrin
