#pragma once

#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/container/flat_set.hpp>
#include <boost/container/small_vector.hpp>

#include <functional>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The payload formats of an m= line: the list in line order (repeats kept) and the set of the
// distinct payload types, ascending.
class SdpMediaPayloadFormats {
public:
    // Sorted in place: up to 16 distinct payload types take no allocation of their own.
    using PayloadTypeSet = boost::container::flat_set<SdpRtpPayloadType, std::less<SdpRtpPayloadType>,
                                                      boost::container::small_vector<SdpRtpPayloadType, 16>>;

    explicit SdpMediaPayloadFormats(std::vector<SdpRtpPayloadType> payloadTypes)
        : list_(std::move(payloadTypes)), set_(list_.begin(), list_.end()) {}

    const std::vector<SdpRtpPayloadType>& GetList() const { return list_; }
    const PayloadTypeSet& GetSet() const { return set_; }

private:
    std::vector<SdpRtpPayloadType> list_;
    PayloadTypeSet set_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
