#pragma once

#include "Protocol/Sdp/SdpMediaSsrc.h"

#include <set>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The SSRCs of an ssrc-group line: the list as given (order and repeats kept) and, beside it, the
// set of the distinct SSRCs in ascending order.
class SdpSsrcGroupSsrcIds {
public:
    explicit SdpSsrcGroupSsrcIds(std::vector<SdpMediaSsrc>&& ssrcs)
        : set_(ssrcs.begin(), ssrcs.end()), list_(std::move(ssrcs)) {}

    const std::set<SdpMediaSsrc>& GetSet() const { return set_; }
    const std::vector<SdpMediaSsrc>& GetList() const { return list_; }

private:
    std::set<SdpMediaSsrc> set_;
    std::vector<SdpMediaSsrc> list_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
