#pragma once

#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {

// The transport addresses a session description offers for ICE, read from its "a=candidate:" lines.
class CandidateAddresses {
public:
    // "<address>:<port>" of each UDP candidate of component 1 (RTP), in the description's order, each
    // once; candidates it cannot read are left out.
    static std::vector<std::string> FromSdp(const std::string& sdp);
    // "candidates <local> (ours) <-> <remote> (client's)"; a side with several addresses lists them joined
    // by '|', and one with none is "?". The connection does not say which pair ICE chose, nor the
    // peer-reflexive address a client's checks came from: these are the addresses the descriptions gave.
    static std::string DescribePair(const std::vector<std::string>& local, const std::vector<std::string>& remote);
};

}  // namespace testbackend
}  // namespace tavrin
