#pragma once

#include "Protocol/Sdp/SdpMediaSsrc.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace webrtc {

// Which SSRCs of one peer connection belong to which STUN user name. The first registration of an SSRC
// wins; entries stay for the registry's life. Its operations are serialised (any thread) and answers are
// copies, so a reader never sees the table change under it.
class StunUsernameRegistry {
public:
    struct SsrcAndUserName {
        protocol::sdp::SdpMediaSsrc ssrc;
        std::string username;
    };

    void RegisterSsrcAndUsername(const protocol::sdp::SdpMediaSsrc& ssrc, const std::string& username);
    // Every entry of the user name, in no particular order; empty when there is none.
    std::vector<SsrcAndUserName> FindByUsername(const std::string& username) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<protocol::sdp::SdpMediaSsrc, std::string> usernameBySsrc_;
    std::unordered_multimap<std::string, protocol::sdp::SdpMediaSsrc> ssrcsByUsername_;
};

}  // namespace webrtc
}  // namespace tavrin
