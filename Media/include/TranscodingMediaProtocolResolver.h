#pragma once

#include "Pipeline/MediaProtocol.h"

#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
class SdpMedia;
}  // namespace sdp
}  // namespace protocol
namespace media {

// Decides from the negotiated media sections whether, and between which media protocols, a sent stream
// must be transcoded. Holds no state, so one instance serves every connection.
class TranscodingMediaProtocolResolver final {
public:
    using ProtocolPairs = std::vector<std::pair<pipeline::MediaProtocol, pipeline::MediaProtocol>>;

    // True when the source can be served over the connection; the conversions this side must make, input
    // then output, are appended to *pairs (possibly none). False after a report, with *pairs untouched.
    bool TryDetermineInputAndOutputProtocols(const std::shared_ptr<protocol::sdp::SdpMedia>& sourceMedia,
                                             const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                                             const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                                             ProtocolPairs* pairs) const;
};

}  // namespace media
}  // namespace tavrin
