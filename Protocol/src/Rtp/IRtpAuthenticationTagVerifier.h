#pragma once

#include "Common/Memory/IBuffer.h"
#include "Protocol/Rtp/IRtpHeader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

class RtpKeychain;

// Checks a received SRTP packet's authentication tag under a keychain, for one stream, and on success
// moves the stream's roll-over counter and replay list on. Nothing changes for a packet that fails.
class IRtpAuthenticationTagVerifier {
public:
    virtual ~IRtpAuthenticationTagVerifier() = default;

    // True when the tag verifies and the packet is neither a replay nor older than the replay window.
    virtual bool AuthenticateBuffer(const std::shared_ptr<const IRtpHeader>& header,
                                    const std::shared_ptr<const memory::IBuffer>& buffer,
                                    const std::shared_ptr<RtpKeychain>& keychain) const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
