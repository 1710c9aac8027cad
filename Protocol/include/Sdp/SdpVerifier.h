#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Sdp/Sdp.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// Checks a description's sections against each other before a peer connection accepts it: no two
// sections share a mid; sections sharing a candidate share a crypto offer; rtpmap lines agree with each section's
// direction and sources, and every format has one; rtcp-fb and fmtp lines name formats of their
// m= line; payload types are not shared by sending sections without sources or with a common
// source. Sections that carry no RTP (a data channel) take part only in the first check.
class SdpVerifier {
public:
    explicit SdpVerifier(std::shared_ptr<logging::Logger> logger) : logger_(std::move(logger)) {}

    // True when every check passes (*error untouched); otherwise false with the reason in *error.
    bool VerifySdp(const std::shared_ptr<Sdp>& sdp, std::string* error) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
