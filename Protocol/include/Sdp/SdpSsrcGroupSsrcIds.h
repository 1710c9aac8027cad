#pragma once

#include "Protocol/Sdp/SdpMediaSsrc.h"

#include <boost/container/flat_set.hpp>
#include <boost/container/small_vector.hpp>

#include <functional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The SSRCs of an ssrc-group line: the list as given (order and repeats kept) and, beside it, the
// set of the distinct SSRCs in ascending order.
class SdpSsrcGroupSsrcIds {
public:
    // Sorted in place: up to 8 distinct SSRCs take no allocation of their own.
    using SsrcSet = boost::container::flat_set<SdpMediaSsrc, std::less<SdpMediaSsrc>,
                                               boost::container::small_vector<SdpMediaSsrc, 8>>;

    explicit SdpSsrcGroupSsrcIds(std::vector<SdpMediaSsrc>&& ssrcs)
        : set_(ssrcs.begin(), ssrcs.end()), list_(std::move(ssrcs)) {}

    const SsrcSet& GetSet() const { return set_; }
    const std::vector<SdpMediaSsrc>& GetList() const { return list_; }

private:
    SsrcSet set_;
    std::vector<SdpMediaSsrc> list_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
