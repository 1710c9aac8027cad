#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Tells whether the master descriptions that a joining connection yields match the group's
// existing master in everything the shared transport depends on. Stateless; callable from any thread.
class SdpMasterSlaveVerifier {
public:
    explicit SdpMasterSlaveVerifier(std::shared_ptr<logging::Logger> logger);

    // Every rule is symmetric; the order only decides which count and m= line are named first in
    // the warnings. An attribute whose value is of the wrong type is refused, never thrown.
    bool TryVerifyMasterSdps(const std::shared_ptr<protocol::sdp::Sdp>& originalMasterSdp,
                             const std::shared_ptr<protocol::sdp::Sdp>& newMasterSdp) const;

private:
    bool TryVerifyGroup(const std::shared_ptr<protocol::sdp::Sdp>& originalMasterSdp,
                        const std::shared_ptr<protocol::sdp::Sdp>& newMasterSdp) const;
    bool TryVerifyMsid(const std::shared_ptr<protocol::sdp::Sdp>& originalMasterSdp,
                       const std::shared_ptr<protocol::sdp::Sdp>& newMasterSdp) const;
    bool TryVerifySsrcs(const std::shared_ptr<protocol::sdp::SdpMedia>& originalMedia,
                        const std::shared_ptr<protocol::sdp::SdpMedia>& newMedia) const;

    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
