#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Rtp/RtpKeychain.h"

#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// The slot of a received RTP stream's keychain: the keychain setter puts the one that verified in,
// the tag verification and decryption stages take it out for every packet. Confined to the thread
// that handles the stream's received packets (checked, reported, not prevented).
class RtpKeychainProvider {
public:
    RtpKeychainProvider() = default;
    RtpKeychainProvider(const RtpKeychainProvider&) = delete;
    RtpKeychainProvider& operator=(const RtpKeychainProvider&) = delete;

    // Replaces any keychain set before; keychains handed out earlier stay valid for their holders.
    void SetRtpKeychain(const std::shared_ptr<RtpKeychain>& keychain);
    // Throws "rtpKeychain_ needs to be set" before the first SetRtpKeychain. The slot itself: valid
    // until the next SetRtpKeychain.
    const std::shared_ptr<RtpKeychain>& GetRtpKeychain() const;
    // False, untouched, before the first SetRtpKeychain.
    bool TryGetRtpKeychain(std::shared_ptr<RtpKeychain>* keychain) const;
    // The keychain set last, unshared; null before the first SetRtpKeychain. Valid until the next.
    RtpKeychain* TryGetRtpKeychain() const;

private:
    threading::ThreadAsserter threadAsserter_;
    boost::optional<std::shared_ptr<RtpKeychain>> rtpKeychain_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
