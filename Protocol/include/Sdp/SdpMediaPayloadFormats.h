#pragma once

#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <set>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The payload formats of an m= line: the list in line order (repeats kept) and the set of the
// distinct payload types.
class SdpMediaPayloadFormats {
public:
    explicit SdpMediaPayloadFormats(const std::vector<SdpRtpPayloadType>& payloadTypes)
        : list_(payloadTypes), set_(payloadTypes.begin(), payloadTypes.end()) {}

    const std::vector<SdpRtpPayloadType>& GetList() const { return list_; }
    const std::set<SdpRtpPayloadType>& GetSet() const { return set_; }

private:
    std::vector<SdpRtpPayloadType> list_;
    std::set<SdpRtpPayloadType> set_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
