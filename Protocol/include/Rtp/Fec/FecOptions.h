#pragma once

#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {
class SdpMedia;
}  // namespace sdp

namespace rtp {
namespace fec {

// The FEC settings of one media section: the RED and ulpfec payload types of its rtpmap lines and
// the tuning values of its own x-fec- attributes (first line of the section only). No defaults here.
struct FecOptions {
    boost::optional<double> redundancyRatio;
    boost::optional<uint64_t> minimumPayloadsToEncode;
    boost::optional<uint64_t> minimumFramesToEncode;
    boost::optional<sdp::SdpRtpPayloadType> redPayloadType;
    boost::optional<sdp::SdpRtpPayloadType> fecPayloadType;

    // None unless the section offers both RED and ulpfec.
    static boost::optional<FecOptions> CreateFecOptions(const std::shared_ptr<sdp::SdpMedia>& sdpMedia);
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
