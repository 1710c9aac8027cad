#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Creates the statistics of an incoming SSRC of a stream origin: the incoming RTP statistics and
// the incoming and outgoing RTCP statistics, each only when absent. Destroying the result removes
// what this call created; statistics that existed already stay with whoever created them.
class IStreamOriginSsrcStatisticsCreator {
public:
    virtual ~IStreamOriginSsrcStatisticsCreator() = default;

    virtual std::unique_ptr<disposable::IDisposable> CreateIfNotExist(rtp::StreamIdentifier stream,
                                                                      rtp::parsing::RtpSsrc ssrc) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
