#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/PayloadIdentifier.h"

#include <cstdint>

namespace tavrin {
namespace media {

// One RTCP sender report of a stream: the RTP time stamp (widened to 64 bits) that its sender tied
// to an NTP instant (seconds since 1900 in the upper 32 bits, the fraction in the lower). Immutable.
class ISenderReportInfo : public system::IPrintable {
public:
    virtual uint64_t GetRtpTimeStamp() const = 0;
    virtual uint64_t GetNtpTimeStamp() const = 0;
    virtual pipeline::PayloadIdentifier GetSsrc() const = 0;
};

}  // namespace media
}  // namespace tavrin
