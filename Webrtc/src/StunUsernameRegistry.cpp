/*
 * Records which user name belongs to which SSRC and finds the SSRCs of a user name, with one mutex
 * keeping the two maps in step.
 */
#include "Webrtc/StunUsernameRegistry.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {

void StunUsernameRegistry::RegisterSsrcAndUsername(const protocol::sdp::SdpMediaSsrc& ssrc,
                                                   const std::string& username) {
    bool inserted = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        inserted = usernameBySsrc_.emplace(ssrc, username).second;
        // The first name of an SSRC stays: registering SSRC 5 as "a" and then as "b" leaves "a" in
        // both maps, and the assert reports the second call after the lock is released.
        if (inserted) {
            ssrcsByUsername_.emplace(username, ssrc);
        }
    }
    TAVRIN_DEBUG_ASSERT(
        inserted, "Failed to register stun username [" << username.substr(0, 960) << "] for ssrc [" << ssrc << "]");
}

std::vector<StunUsernameRegistry::SsrcAndUserName> StunUsernameRegistry::FindByUsername(
    const std::string& username) const {
    std::vector<SsrcAndUserName> found;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto range = ssrcsByUsername_.equal_range(username);
    for (auto it = range.first; it != range.second; ++it) {
        found.push_back({it->second, it->first});
    }
    return found;
}

}  // namespace webrtc
}  // namespace tavrin
